#pragma once

#include "frame/QXVProcessorAccess.h"
#include <juce_core/juce_core.h>

namespace QXVIssues
{
// Stand-in: a notification with its de-duplication key.
class IssueBase : public QXVProcessorAccess
{
public:
    IssueBase (QXVProcessorInterface* processorInterface, juce::String key) : QXVProcessorAccess (processorInterface), mKey (std::move (key)) {}
    virtual ~IssueBase() = default;
    const juce::String& getKey() const noexcept { return mKey; }

private:
    juce::String mKey;
};

// The support folder is missing: cannot be skipped.
class NoDiskAccess : public IssueBase
{
public:
    explicit NoDiskAccess (QXVProcessorInterface* processorInterface) : IssueBase (processorInterface, "NO_DISK_ACCESS") {}
};
// The web service could not be reached.
class ConnectionFailed : public IssueBase
{
public:
    explicit ConnectionFailed (QXVProcessorInterface* processorInterface)
        : IssueBase (processorInterface, "Connection failedPlease check your internet connection.") {}
};

// The web service answered that it is down for maintenance.
class MaintenanceMode : public IssueBase
{
public:
    explicit MaintenanceMode (QXVProcessorInterface* processorInterface)
        : IssueBase (processorInterface, "Maintenance ModeWe're in maintenance mode, please try again later.") {}
};
} // namespace QXVIssues
