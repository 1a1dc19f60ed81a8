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

// What the restored card says.
juce::String serviceUnreachableText();
juce::String downloadFailedText (const juce::String& version);
juce::String downloadTimedOutText (const juce::String& version);
juce::String noDiskSpaceText (const juce::String& version);
juce::String downloadDamagedText (const juce::String& version);
juce::String installerUnusableText (const juce::String& version);
juce::String launchFailedText (const juce::String& version);
} // namespace QXVUpdateCardHelpers
