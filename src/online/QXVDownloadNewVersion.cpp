/*
 * Builds the card that offers a newer version for download, or demands it when the update is
 * forced. A forced card has no Ignore button, cannot be skipped and carries the
 * unsupported-version message. Download clears the ignored version, queues a forced-download
 * notification when forced, and hands a QXVDownloadUpdateJob to the thread pool manager. A problem
 * text given at construction replaces the sub-message.
 */
#include "QXVDownloadNewVersion.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVDownloadUpdateJob.h"
#include "QXVForcedVersionDownloadNotification.h"
#include "QXVUpdateCardHelpers.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

namespace QXVIssues
{
DownloadNewVersion::DownloadNewVersion (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced,
                                        const juce::String& problem)
    : IssueBase (processorInterface), mVersion (version), mForced (forced), mProblem (problem)
{
}

std::vector<IssueBase::ButtonDescription> DownloadNewVersion::getButtonDescriptions() const
{
    std::vector<ButtonDescription> buttons;
    // Ignore is offered only for an update that is not forced.
    if (! mForced)
        buttons.push_back ({ "Ignore", [processor = getProcessorInterface()] { return QXVUpdateCardHelpers::ignoreLastKnownVersion (processor); } });
    // The lambdas capture copies of the processor, version and flag, so a press does not read the
    // card's members.
    buttons.push_back ({ "Download", [processor = getProcessorInterface(), version = mVersion, forced = mForced] { return download (processor, version, forced); } });
    return buttons;
}

bool DownloadNewVersion::download (QXVProcessorInterface* processor, const juce::String& version, bool forced)
{
    // Cleared first, so a version ignored earlier no longer hides the cards of this download.
    QXVVersionHelpers::resetLastIgnoredVersion (processor);

    if (forced)
        if (auto* issues = processor->getActionableIssueManager())
            issues->addActionableIssue (std::make_shared<ForcedVersionDownloadNotification> (processor), false, false);

    if (auto* pools = processor->getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<QXVDownloadUpdateJob> (processor, version, forced), {}, {});
    // True even when no pool manager is there and nothing was queued.
    return true;
}

juce::String DownloadNewVersion::getMessageToUser() const
{
    return mForced ? "Version " + QXVVersion::VERSION + " is unsupported." : juce::String ("New update available");
}

juce::String DownloadNewVersion::getSubMessageToUser() const
{
    // A non-empty problem text wins over both default sub-messages.
    if (mProblem.isNotEmpty())
        return mProblem;
    return mForced ? juce::String ("Please download and install the new version.") : "Version " + mVersion + " is ready to download.";
}

IconData DownloadNewVersion::getPanelIconData() const { return QXVUpdateCardHelpers::getCardIcon (mForced); }

bool DownloadNewVersion::isUnskippable() const { return mForced; }

bool DownloadNewVersion::shouldShowOnEditorConstruction() const
{
    return QXVUpdateCardHelpers::isLastKnownVersionUnignored (getProcessorInterface());
}

bool DownloadNewVersion::hasChangelog() const { return true; }
} // namespace QXVIssues
