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

void restoreDownloadCard (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced)
{
    auto* issues = processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
    if (issues == nullptr)
        return;

    for (const auto& waiting : issues->getIssuesOfType<QXVIssues::ForcedVersionDownloadNotification>())
        issues->popActionableIssue (waiting);
    issues->addActionableIssue (std::make_shared<QXVIssues::DownloadNewVersion> (processorInterface, version, forced), true, true);
}
} // namespace QXVUpdateCardHelpers
