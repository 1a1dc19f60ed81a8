#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// The web service answered that it is down for maintenance. Removed again when it answers normally.
class MaintenanceMode : public IssueBase
{
public:
    explicit MaintenanceMode (QXVProcessorInterface* processorInterface);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    juce::String getPromptToUser() const override;
};
} // namespace QXVIssues
