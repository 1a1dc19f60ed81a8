#pragma once

#include "QXVNotification.h"

namespace QXVIssues
{
// Waits, without a button, while the installer of a forced update downloads.
class ForcedVersionDownloadNotification : public Notification
{
public:
    explicit ForcedVersionDownloadNotification (QXVProcessorInterface* processorInterface);
    ~ForcedVersionDownloadNotification() override = default;

    std::vector<ButtonDescription> getButtonDescriptions() const override;
};
} // namespace QXVIssues
