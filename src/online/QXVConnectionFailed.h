#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// The web service could not be reached. Removed again when the connection comes back.
class ConnectionFailed : public IssueBase
{
public:
    explicit ConnectionFailed (QXVProcessorInterface* processorInterface);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    juce::String getPromptToUser() const override;
};
} // namespace QXVIssues
