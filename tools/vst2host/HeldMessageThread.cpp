/*
 * Holds a plug-in's own thread inside the host's answer to its first audioMasterIOChanged, until
 * the test lets go. The constructor installs a hook on the host callback for calls from other
 * threads; the hook and the methods share a State guarded by one mutex and condition variable. A
 * test calls waitUntilHeld, acts while the thread is blocked, then calls letGo and, if it needs
 * to, waitForNextReport.
 */
#include "HeldMessageThread.h"

#include "Vst2Plugin.h"

#include <chrono>

HeldMessageThread::HeldMessageThread()
{
    // The State pointer is captured by value, so the state outlives this object while a held
    // thread is still waking.
    HostCallback::get().setOtherThreadHook ([state = mState] (VstInt32 opcode) {
        if (opcode != audioMasterIOChanged)
            return;
        std::unique_lock<std::mutex> lock (state->lock);
        if (state->held)
        {
            ++state->reportsSinceHeld;
            state->changed.notify_all();
            return;
        }
        state->held = true;
        state->changed.notify_all();
        // Waits with the lock released, so later reports can still count while this thread is
        // held.
        state->changed.wait_for (lock, std::chrono::minutes (2), [&state] { return state->letGo; });
    });
}

HeldMessageThread::~HeldMessageThread()
{
    // Lets a held thread go before removing the hook, so no thread stays blocked on a hook that is
    // gone.
    letGo();
    HostCallback::get().setOtherThreadHook (nullptr);
}

bool HeldMessageThread::waitUntilHeld (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock (mState->lock);
    return mState->changed.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [this] { return mState->held; });
}

void HeldMessageThread::letGo()
{
    std::lock_guard<std::mutex> lock (mState->lock);
    mState->letGo = true;
    mState->changed.notify_all();
}

bool HeldMessageThread::waitForNextReport (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock (mState->lock);
    return mState->changed.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [this] { return mState->reportsSinceHeld > 0; });
}
