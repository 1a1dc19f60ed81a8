/*
 * The confirmation card shown before an installer is opened. It tells the user to quit the host,
 * and its buttons either put the install card back or start the launch. "Cancel" exists only for
 * an unforced update and re-queues an InstallNewVersion card with the same file, version and hash
 * before hiding the popup. "Continue" goes through continueInstallation: a quick look at the file
 * happens on the click's thread, then the progress card is queued and the hash check and the
 * opening are handed to a QXVInstallerLaunchJob on a pool.
 */
#include "QXVInstallNewVersionConfirm.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateJob.h"
#include "QXVForcedVersionInstallerPopup.h"
#include "QXVInstallNewVersion.h"
#include "QXVInstallerLaunchJob.h"
#include "QXVUpdateCardHelpers.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"

namespace QXVIssues
{
InstallNewVersionConfirm::InstallNewVersionConfirm (QXVProcessorInterface* processorInterface, const juce::File& installerFile,
                                                    const juce::String& version, bool forced, const juce::String& expectedSha256)
    : IssueBase (processorInterface), mInstallerFile (installerFile), mVersion (version), mForced (forced), mExpectedSha256 (expectedSha256)
{
}

std::vector<IssueBase::ButtonDescription> InstallNewVersionConfirm::getButtonDescriptions() const
{
    std::vector<ButtonDescription> buttons;
    auto* processor = getProcessorInterface();
    // A forced update offers no way back, so only "Continue" is shown.
    if (! mForced)
        buttons.push_back ({ "Cancel", [processor, installer = mInstallerFile, version = mVersion, sha256 = mExpectedSha256]
                             {
                                 if (auto* issues = processor->getActionableIssueManager())
                                     issues->addActionableIssue (std::make_shared<InstallNewVersion> (processor, installer, version, false, sha256), false, false);
                                 QXVUpdateCardHelpers::hidePopup (processor);
                                 // True removes this confirmation from the queue.
                                 return true;
                             } });
    // The forced flag travels on so that a failure later restores the download card with the same
    // flag.
    buttons.push_back ({ "Continue", [processor, installer = mInstallerFile, version = mVersion, forced = mForced, sha256 = mExpectedSha256]
                         { return continueInstallation (processor, installer, version, forced, sha256); } });
    return buttons;
}

bool InstallNewVersionConfirm::continueInstallation (QXVProcessorInterface* processor, const juce::File& installerFile,
                                                     const juce::String& version, bool forced, const juce::String& expectedSha256)
{
    // What a look at the file tells answers at once; reading it against its hash, and opening it,
    // happen on a pool thread.
    if (! QXVCheckForUpdateJob::isVerifiedInstaller (installerFile, version))
    {
        processor->getLogStream() << logError << "installer " << installerFile.getFullPathName() << " is missing or is not the package of version "
                                  << version;
        // The forced flag is passed on, and the message says why the installer could not be used.
        QXVUpdateCardHelpers::restoreDownloadCard (processor, version, forced, QXVUpdateCardHelpers::installerUnusableText());
        // True even on failure: the confirmation goes and the restored download card takes its
        // place.
        return true;
    }

    // Queued before this card goes, so it takes its place while the installer is checked.
    auto progress = std::make_shared<ForcedVersionInstallerPopup> (processor, forced);
    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (progress, false, false);
    // The job gets the progress card so that it can take it away again if the check or the launch
    // fails.
    if (auto* pools = processor->getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<QXVInstallerLaunchJob> (processor, installerFile, version, forced, expectedSha256, progress), {}, {});
    // True removes the confirmation; the progress card queued above is what the user sees next.
    return true;
}

juce::String InstallNewVersionConfirm::getMessageToUser() const { return "DAW Restart Required"; }

juce::String InstallNewVersionConfirm::getSubMessageToUser() const { return "Please quit your DAW once installation begins."; }
} // namespace QXVIssues
