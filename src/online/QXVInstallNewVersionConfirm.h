#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// Asks for the host to be quit before the installer opens.
class InstallNewVersionConfirm : public IssueBase
{
public:
    InstallNewVersionConfirm (QXVProcessorInterface* processorInterface, const juce::File& installerFile, const juce::String& version, bool forced);
    ~InstallNewVersionConfirm() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;

    // "Continue": opens the installer once it proved to be the package of this version in its
    // Updates folder, and then shows that an update is under way. A missing or misplaced package,
    // or one the desktop does not open, brings the download card back instead.
    static bool continueInstallation (QXVProcessorInterface* processor, const juce::File& installerFile, const juce::String& version, bool forced);

    const juce::File mInstallerFile;
    const juce::String mVersion;
    const bool mForced;
};
} // namespace QXVIssues
