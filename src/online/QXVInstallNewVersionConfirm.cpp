#include "QXVInstallNewVersionConfirm.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVCheckForUpdateJob.h"
#include "QXVForcedVersionInstallerPopup.h"
#include "QXVInstallNewVersion.h"
#include "QXVUpdateCardHelpers.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "platform/QXVDesktopActions.h"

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
    if (! mForced)
        buttons.push_back ({ "Cancel", [processor, installer = mInstallerFile, version = mVersion, sha256 = mExpectedSha256]
                             {
                                 if (auto* issues = processor->getActionableIssueManager())
                                     issues->addActionableIssue (std::make_shared<InstallNewVersion> (processor, installer, version, false, sha256), false, false);
                                 QXVUpdateCardHelpers::hidePopup (processor);
                                 return true;
                             } });
    buttons.push_back ({ "Continue", [processor, installer = mInstallerFile, version = mVersion, forced = mForced, sha256 = mExpectedSha256]
                         { return continueInstallation (processor, installer, version, forced, sha256); } });
    return buttons;
}

bool InstallNewVersionConfirm::continueInstallation (QXVProcessorInterface* processor, const juce::File& installerFile,
                                                     const juce::String& version, bool forced, const juce::String& expectedSha256)
{
    const bool inPlace = QXVCheckForUpdateJob::isVerifiedInstaller (installerFile, version);
    const bool verified = inPlace && QXVCheckForUpdateJob::matchesExpectedHash (installerFile, expectedSha256);
    if (inPlace && ! verified)
        installerFile.deleteFile();

    const bool opened = verified && QXVDesktopActions::get().openFile (installerFile);
    if (! opened)
    {
        processor->getLogStream() << logError << "installer " << installerFile.getFullPathName()
                                  << (verified ? " could not be opened"
                                               : inPlace ? " does not match its sha256; removed"
                                                         : " is missing or is not the package of version " + version);
        QXVUpdateCardHelpers::restoreDownloadCard (processor, version, forced,
                                                   verified ? QXVUpdateCardHelpers::launchFailedText()
                                                            : QXVUpdateCardHelpers::installerUnusableText());
        return true;
    }

    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (std::make_shared<ForcedVersionInstallerPopup> (processor, forced), false, false);
    return true;
}

juce::String InstallNewVersionConfirm::getMessageToUser() const { return "DAW Restart Required"; }

juce::String InstallNewVersionConfirm::getSubMessageToUser() const { return "Please quit your DAW once installation begins."; }
} // namespace QXVIssues
