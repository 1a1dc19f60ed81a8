/*
 * Shared actions for the new-version cards: picking the icon, ignoring the last known version,
 * closing the popup, and putting a download card back after a failure with a short reason text.
 * hidePopup and restoreDownloadCard do nothing when the processor interface, or the service they
 * reach through it, is null.
 */
#include "QXVUpdateCardHelpers.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVDownloadNewVersion.h"
#include "QXVForcedVersionDownloadNotification.h"
#include "QXVIssueIcons.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVVersionHelpers.h"

namespace QXVUpdateCardHelpers
{
QXVIssues::IconData getCardIcon (bool forced) { return forced ? QXVIssueIcons::getUrgentSmallIcon() : QXVIssueIcons::getBellSmallIcon(); }

bool isLastKnownVersionUnignored (QXVProcessorInterface* processorInterface)
{
    // True when the last known version compares greater than the last ignored one under
    // _newVersionGreater.
    return QXVVersionHelpers::_newVersionGreater (QXVVersionHelpers::getLastIgnoredVersion (processorInterface),
                                                  QXVVersionHelpers::getLastKnownVersion (processorInterface), false);
}

bool ignoreLastKnownVersion (QXVProcessorInterface* processorInterface)
{
    // The version is stored before the popup closes, and the function returns false in every case.
    QXVVersionHelpers::setLastIgnoredVersion (processorInterface, QXVVersionHelpers::getLastKnownVersion (processorInterface));
    hidePopup (processorInterface);
    return false;
}

void hidePopup (QXVProcessorInterface* processorInterface)
{
    if (auto* bus = processorInterface != nullptr ? processorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage ("HIDE_ACTIONABLE_ISSUE_POPUP");
}

void restoreDownloadCard (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced, const juce::String& problem)
{
    auto* issues = processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
    if (issues == nullptr)
        return;

    // Every waiting forced-download card goes, whatever its version, but only download cards for
    // this same version are replaced; cards for other versions stay.
    for (const auto& waiting : issues->getIssuesOfType<QXVIssues::ForcedVersionDownloadNotification>())
        issues->popActionableIssue (waiting);
    for (const auto& earlier : issues->getIssuesOfType<QXVIssues::DownloadNewVersion>())
        if (earlier->mVersion == version)
            issues->popActionableIssue (earlier);
    // The new card carries the problem text in place of its usual sub-message.
    issues->addActionableIssue (std::make_shared<QXVIssues::DownloadNewVersion> (processorInterface, version, forced, problem), true, true);
}

// Short enough for the one line a version card gives them.
juce::String serviceUnreachableText() { return "The update service could not be reached."; }

juce::String downloadFailedText() { return "The download failed. Please try again."; }

juce::String downloadTimedOutText() { return "The download took too long. Try again."; }

juce::String noDiskSpaceText() { return "Not enough free disk space to download."; }

juce::String downloadDamagedText() { return "The download was damaged. Try again."; }

juce::String installerUnusableText() { return "The installer is missing or damaged."; }

juce::String launchFailedText() { return "The installer could not be opened."; }
} // namespace QXVUpdateCardHelpers
