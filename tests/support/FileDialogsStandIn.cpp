/*
 * Keeps each launched request and only the latest callback. choose moves the callback out, so
 * isOpen is false at once, and posts it with the answer to the message loop, guarded by a weak
 * flag.
 */
#include "FileDialogsStandIn.h"

#include <juce_events/juce_events.h>

namespace orbitone::test
{
void FileDialogsStandIn::launch (const Request& request, Callback callback)
{
    mRequests.push_back (request);
    mOpen = std::make_shared<Callback> (std::move (callback)); // a later dialog replaces the open one
}

bool FileDialogsStandIn::choose (const Answer& answer)
{
    if (mOpen == nullptr)
        return false;
    auto callback = std::move (mOpen);
    std::weak_ptr<bool> alive = mAlive;
    juce::MessageManager::callAsync ([callback, answer, alive] {
        if (alive.lock() != nullptr && *callback)
            (*callback) (answer);
    });
    return true;
}
} // namespace orbitone::test
