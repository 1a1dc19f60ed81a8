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
// the download card of the version comes back, saying what went wrong and asking for the popup.
// It replaces any download card still queued for that version.
void restoreDownloadCard (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced, const juce::String& problem);

// What the restored card says in place of its usual sub-message.
juce::String serviceUnreachableText();
juce::String downloadFailedText();
juce::String downloadTimedOutText();
juce::String noDiskSpaceText();
juce::String downloadDamagedText();
juce::String installerUnusableText();
juce::String launchFailedText();
} // namespace QXVUpdateCardHelpers
