#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// A newer version can be downloaded. A forced one cannot be declined.
class DownloadNewVersion : public IssueBase
{
public:
    // problem: what went wrong with the previous attempt, shown in place of the usual sub-message;
    // empty for a first offer.
    DownloadNewVersion (QXVProcessorInterface* processorInterface, const juce::String& version, bool forced, const juce::String& problem = {});
    ~DownloadNewVersion() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    IconData getPanelIconData() const override;
    bool isUnskippable() const override;
    bool shouldShowOnEditorConstruction() const override;
    bool hasChangelog() const override;

    const juce::String mVersion;
    const bool mForced;
    const juce::String mProblem;

    // "Download": fetches the installer in the background; a forced update shows a waiting card.
    static bool download (QXVProcessorInterface* processor, const juce::String& version, bool forced);
};
} // namespace QXVIssues
