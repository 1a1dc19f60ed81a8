/*
 * A buttonless waiting card with the logo icon, shown while a forced update's installer downloads.
 */
#include "QXVForcedVersionDownloadNotification.h"

#include "QXVIssueIcons.h"

namespace QXVIssues
{
ForcedVersionDownloadNotification::ForcedVersionDownloadNotification (QXVProcessorInterface* processorInterface)
    : Notification (processorInterface, "Download In Progress", "Please Wait", {}, QXVIssueIcons::getLogoIcon())
{
}

// Returning no buttons leaves the user nothing to dismiss. The card is removed by other code, such
// as the forced install card's constructor.
std::vector<IssueBase::ButtonDescription> ForcedVersionDownloadNotification::getButtonDescriptions() const { return {}; }
} // namespace QXVIssues
