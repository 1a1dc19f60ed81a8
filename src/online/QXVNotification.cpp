/*
 * A notice whose texts and icon come from its constructor; it offers only Dismiss and cannot be
 * skipped.
 */
#include "QXVNotification.h"

namespace QXVIssues
{
// Only the icon's pointer is stored, so its text must live at least as long as the card.
Notification::Notification (QXVProcessorInterface* processorInterface, juce::String message, juce::String subMessage, juce::String prompt,
                            IconData iconData)
    : IssueBase (processorInterface),
      mIconData (iconData),
      mMessage (std::move (message)),
      mSubMessage (std::move (subMessage)),
      mPrompt (std::move (prompt))
{
}

std::vector<IssueBase::ButtonDescription> Notification::getButtonDescriptions() const
{
    return { dismissButton() };
}

juce::String Notification::getMessageToUser() const { return mMessage; }

juce::String Notification::getSubMessageToUser() const { return mSubMessage; }

juce::String Notification::getPromptToUser() const { return mPrompt; }

IconData Notification::getPanelIconData() const { return mIconData; }

// Unlike the base card, this notice cannot be skipped.
bool Notification::isUnskippable() const { return true; }
} // namespace QXVIssues
