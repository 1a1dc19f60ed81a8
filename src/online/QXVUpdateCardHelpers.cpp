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
    return QXVVersionHelpers::_newVersionGreater (QXVVersionHelpers::getLastIgnoredVersion (processorInterface),
                                                  QXVVersionHelpers::getLastKnownVersion (processorInterface), false);
}

bool ignoreLastKnownVersion (QXVProcessorInterface* processorInterface)
{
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

    for (const auto& waiting : issues->getIssuesOfType<QXVIssues::ForcedVersionDownloadNotification>())
        issues->popActionableIssue (waiting);
    for (const auto& earlier : issues->getIssuesOfType<QXVIssues::DownloadNewVersion>())
        if (earlier->mVersion == version)
            issues->popActionableIssue (earlier);
    issues->addActionableIssue (std::make_shared<QXVIssues::DownloadNewVersion> (processorInterface, version, forced, problem), true, true);
}

juce::String serviceUnreachableText() { return "The update service could not be reached. Please try again later."; }

juce::String downloadFailedText (const juce::String& version) { return "The download of version " + version + " failed. Please try again."; }

juce::String downloadTimedOutText (const juce::String& version)
{
    return "The download of version " + version + " did not finish in time. Please try again.";
}

juce::String noDiskSpaceText (const juce::String& version) { return "There is not enough free disk space to download version " + version + "."; }

juce::String downloadDamagedText (const juce::String& version)
{
    return "The download of version " + version + " arrived damaged. Please try again.";
}

juce::String installerUnusableText (const juce::String& version)
{
    return "The installer of version " + version + " is missing or damaged. Please download it again.";
}

juce::String launchFailedText (const juce::String& version) { return "The installer of version " + version + " could not be opened."; }
} // namespace QXVUpdateCardHelpers
