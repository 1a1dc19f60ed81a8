#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// A question with two answers. Either answer runs its callback, when one is set, and closes the
// card; an answer without a callback only closes it.
class YesNo : public IssueBase
{
public:
    YesNo (QXVProcessorInterface* processorInterface, juce::String message, juce::String subMessage, juce::String prompt,
           std::function<void()> firstCallback, std::function<void()> secondCallback, juce::String firstLabel, juce::String secondLabel,
           IconData iconData);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    juce::String getPromptToUser() const override;
    IconData getPanelIconData() const override;
    bool isUnskippable() const override;

private:
    juce::String mMessage, mSubMessage, mPrompt;
    std::function<void()> mFirstCallback, mSecondCallback;
    juce::String mFirstLabel, mSecondLabel;
    IconData mIconData;
};
} // namespace QXVIssues
