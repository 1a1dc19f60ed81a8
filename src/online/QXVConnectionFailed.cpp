/*
 * Builds the card shown when the web service cannot be reached; it offers only a dismiss button
 * and no prompt.
 */
#include "QXVConnectionFailed.h"

namespace QXVIssues
{
ConnectionFailed::ConnectionFailed (QXVProcessorInterface* processorInterface) : IssueBase (processorInterface) {}

std::vector<IssueBase::ButtonDescription> ConnectionFailed::getButtonDescriptions() const
{
    return { dismissButton() };
}

juce::String ConnectionFailed::getMessageToUser() const { return "Connection failed"; }

juce::String ConnectionFailed::getSubMessageToUser() const { return "Please check your internet connection."; }

// An empty prompt, so the card asks nothing of the user.
juce::String ConnectionFailed::getPromptToUser() const { return {}; }
} // namespace QXVIssues
