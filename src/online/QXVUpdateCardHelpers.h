#pragma once

#include "QXVIssueBase.h"

// What the download and install cards of a new version share.
namespace QXVUpdateCardHelpers
{
// The urgent mark for a forced update, else the bell; both small.
QXVIssues::IconData getCardIcon (bool forced);
// True while the last version heard of is newer than the one the user ignored.
bool isLastKnownVersionUnignored (QXVProcessorInterface* processorInterface);
// "Ignore": the last version heard of becomes the ignored one and the popup closes.
bool ignoreLastKnownVersion (QXVProcessorInterface* processorInterface);
void hidePopup (QXVProcessorInterface* processorInterface);

// After a download or an installer launch failed: the waiting card of a forced download goes and
// the download card of the version comes back, asking for the popup.
void restoreDownloadCard (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced);
} // namespace QXVUpdateCardHelpers
