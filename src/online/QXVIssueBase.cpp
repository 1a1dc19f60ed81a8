/*
 * Default answers for every notification card, which subclasses override where they differ.
 */
#include "QXVIssueBase.h"

#include "QXVIssueIcons.h"

namespace QXVIssues
{
IssueBase::IssueBase (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

juce::String IssueBase::getSubMessageToUser() const { return {}; }

juce::String IssueBase::getPromptToUser() const { return "What would you like to do?"; }

// Example: title "A" with body "B" gives "AB", and so does title "AB" with an empty body, so those
// two cards count as twins.
std::string IssueBase::getUniqueHashableString() const { return (getMessageToUser() + getSubMessageToUser()).toStdString(); }

IconData IssueBase::getPanelIconData() const { return QXVIssueIcons::getUrgentIcon(); }

bool IssueBase::isUnskippable() const { return false; }

bool IssueBase::shouldShowOnEditorConstruction() const { return true; }

bool IssueBase::hasChangelog() const { return false; }

// The action only returns true, which removes the card.
IssueBase::ButtonDescription IssueBase::dismissButton() { return { "Dismiss", [] { return true; } }; }
} // namespace QXVIssues
