/*
 * A fixed maintenance card whose only button is Dismiss.
 */
#include "QXVMaintenanceMode.h"

namespace QXVIssues
{
MaintenanceMode::MaintenanceMode (QXVProcessorInterface* processorInterface) : IssueBase (processorInterface) {}

std::vector<IssueBase::ButtonDescription> MaintenanceMode::getButtonDescriptions() const
{
    return { dismissButton() };
}

juce::String MaintenanceMode::getMessageToUser() const { return "Maintenance Mode"; }

juce::String MaintenanceMode::getSubMessageToUser() const { return "We're in maintenance mode, please try again later."; }

// An empty prompt replaces the base question, since dismissing is the only choice.
juce::String MaintenanceMode::getPromptToUser() const { return {}; }
} // namespace QXVIssues
