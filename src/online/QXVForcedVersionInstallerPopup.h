#pragma once

#include "QXVNotification.h"

namespace QXVIssues
{
// The installer has been opened; the host must be quit. A forced one has no button and stays.
class ForcedVersionInstallerPopup : public Notification
{
public:
    ForcedVersionInstallerPopup (QXVProcessorInterface* processorInterface, bool forced);
    ~ForcedVersionInstallerPopup() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;

    const bool mForced;
};
} // namespace QXVIssues
