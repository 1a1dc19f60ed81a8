#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// The installer of a newer version is on disk. A forced one cannot be declined, and building it
// removes every waiting card of a forced download.
class InstallNewVersion : public IssueBase
{
public:
    // expectedSha256: the hash the service gave for the package, checked again on "Continue";
    // empty when it gave none.
    InstallNewVersion (QXVProcessorInterface* processorInterface, const juce::File& installerFile, const juce::String& version, bool forced,
                       const juce::String& expectedSha256 = {});
    ~InstallNewVersion() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    IconData getPanelIconData() const override;
    bool isUnskippable() const override;
    bool shouldShowOnEditorConstruction() const override;
    bool hasChangelog() const override;

    const juce::File mInstallerFile;
    const juce::String mVersion;
    const bool mForced;
    const juce::String mExpectedSha256;
};
} // namespace QXVIssues
