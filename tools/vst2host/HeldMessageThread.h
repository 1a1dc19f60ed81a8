#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the plug-in's own message thread inside the host's answer to a call it makes, as a host does
// whose answer takes a lock its own thread holds meanwhile: the first audioMasterIOChanged the
// plug-in sends from a thread of its own (the latency it reports once resumed) is answered only when
// the host lets go, or after two minutes, so that a plug-in that never returns cannot hang the host.
class HeldMessageThread
{
public:
    HeldMessageThread();
    ~HeldMessageThread();

    // Whether the plug-in's thread is held by now; waits up to the time given for it.
    bool waitUntilHeld (int timeoutMilliseconds);
    void letGo();
    // Whether the plug-in has sent another audioMasterIOChanged from a thread of its own since the
    // hold; waits up to the time given for it. JUCE's wrapper posts a latency change to the plug-in's
    // message thread and reports it from there: a restore that changes the latency, applied on that
    // thread, has landed when its report arrives.
    bool waitForNextReport (int timeoutMilliseconds);

    HeldMessageThread (const HeldMessageThread&) = delete;
    HeldMessageThread& operator= (const HeldMessageThread&) = delete;

private:
    // Shared with the answer, which may still be waking when this object goes.
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        bool letGo = false;
        int reportsSinceHeld = 0;
    };
    std::shared_ptr<State> mState = std::make_shared<State>();
};
