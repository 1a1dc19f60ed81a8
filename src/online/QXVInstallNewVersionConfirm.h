#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// Asks for the host to be quit before the installer opens.
class InstallNewVersionConfirm : public IssueBase
{
public:
    InstallNewVersionConfirm (QXVProcessorInterface* processorInterface, const juce::File& installerFile, const juce::String& version, bool forced,
                              const juce::String& expectedSha256 = {});
    ~InstallNewVersionConfirm() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;

    // "Continue": shows that an update is under way and opens the installer once it proved to be
    // the package of this version in its Updates folder (a real file, reached without a link),
    // matching the expected hash when there is one. The hash is read by a pool job
    // (QXVInstallerLaunchJob), never on the message thread. A missing, misplaced or altered package
    // (which is removed), or one the desktop does not open, brings the download card back instead,
    // saying what went wrong.
    static bool continueInstallation (QXVProcessorInterface* processor, const juce::File& installerFile, const juce::String& version, bool forced,
                                      const juce::String& expectedSha256 = {});

    const juce::File mInstallerFile;
    const juce::String mVersion;
    const bool mForced;
    const juce::String mExpectedSha256;
};
} // namespace QXVIssues
