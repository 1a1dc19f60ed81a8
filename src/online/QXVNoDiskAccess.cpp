/*
 * A card for a missing support folder. It cannot be skipped, and its only button opens the account
 * products page.
 */
#include "QXVNoDiskAccess.h"

#include "frame/QXVVersionHelpers.h"
#include "platform/QXVDesktopActions.h"

namespace QXVIssues
{
NoDiskAccess::NoDiskAccess (QXVProcessorInterface* processorInterface) : IssueBase (processorInterface) {}

std::vector<IssueBase::ButtonDescription> NoDiskAccess::getButtonDescriptions() const
{
    return { { "Download installer", [] {
                  QXVDesktopActions::get().openUrl (QXVUrlDefines::ACCOUNT_PRODUCTS_URL);
                  // False keeps the card queued, since opening the page does not solve the
                  // problem.
                  return false;
              } } };
}

juce::String NoDiskAccess::getMessageToUser() const { return "Missing support directory"; }

juce::String NoDiskAccess::getSubMessageToUser() const { return "The required support directory is unavailable."; }

juce::String NoDiskAccess::getPromptToUser() const { return "Please quit and re-install the plugin to resolve the issue."; }

std::string NoDiskAccess::getUniqueHashableString() const { return "NO_DISK_ACCESS"; }

bool NoDiskAccess::isUnskippable() const { return true; }
} // namespace QXVIssues
