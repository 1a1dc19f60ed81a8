#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// A general notice with fixed texts and an icon; the user can only dismiss it.
class Notification : public IssueBase
{
public:
    Notification (QXVProcessorInterface* processorInterface, juce::String message, juce::String subMessage, juce::String prompt,
                  IconData iconData);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    juce::String getPromptToUser() const override;
    IconData getPanelIconData() const override;
    bool isUnskippable() const override;

private:
    IconData mIconData;
    juce::String mMessage, mSubMessage, mPrompt;
};
} // namespace QXVIssues
