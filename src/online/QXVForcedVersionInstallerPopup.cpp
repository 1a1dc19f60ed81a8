/*
 * Tells the user to quit the host to continue installing. A forced update shows the urgent icon
 * and no buttons.
 */
#include "QXVForcedVersionInstallerPopup.h"

#include "QXVIssueIcons.h"

namespace QXVIssues
{
ForcedVersionInstallerPopup::ForcedVersionInstallerPopup (QXVProcessorInterface* processorInterface, bool forced)
    : Notification (processorInterface, "Update In Progress", "Continue with installation after quitting your DAW.", "Please quit your DAW now.",
                    forced ? QXVIssueIcons::getUrgentIcon() : QXVIssueIcons::getBellIcon()),
      mForced (forced)
{
}

std::vector<IssueBase::ButtonDescription> ForcedVersionInstallerPopup::getButtonDescriptions() const
{
    // A forced popup drops the base buttons so it cannot be dismissed. An optional one keeps the
    // Notification defaults.
    if (mForced)
        return {};
    return Notification::getButtonDescriptions();
}
} // namespace QXVIssues
