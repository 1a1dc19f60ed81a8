#pragma once

#include "TestEnvironment.h"

#include <atomic>
#include <juce_events/juce_events.h>
#include <memory>

namespace orbitone::test
{
// Returns once every message queued on the message thread before the call has been delivered: the
// queue delivers in order, so they all run before the one queued here. The bound only ends a broken
// run. Call it on the message thread.
inline bool deliverEverythingQueued()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return waitUntil ([delivered] { return delivered->load(); }, 20000);
}
} // namespace orbitone::test
