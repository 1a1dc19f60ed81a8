/*
 * A helper thread, holding the mutex, checks whether the watched job was asked to exit or the
 * deadline passed. If either holds, it records why, calls the cancel action once and ends. Between
 * checks it waits until the next 20 ms poll or the deadline, whichever comes first, or until the
 * destructor sets mDone and wakes it.
 */
#include "QXVRequestWatchdog.h"

QXVRequestWatchdog::QXVRequestWatchdog (juce::ThreadPoolJob* jobToWatch, int deadlineMilliseconds, std::function<void()> cancelAction)
    : mJob (jobToWatch),
      mDeadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, deadlineMilliseconds))),
      mHasDeadline (deadlineMilliseconds > 0),
      mCancelAction (std::move (cancelAction))
{
    // Started in the body, after every member the thread reads has been initialised.
    mThread = std::thread ([this] { _run(); });
}

QXVRequestWatchdog::~QXVRequestWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mDone = true;
    }
    mWake.notify_all();
    // join also waits out a cancel action in progress, since _run calls it under the same mutex.
    mThread.join();
}

bool QXVRequestWatchdog::hasFired() const
{
    const std::lock_guard<std::mutex> lock (mMutex);
    return mFired;
}

bool QXVRequestWatchdog::wasStopRequested() const
{
    const std::lock_guard<std::mutex> lock (mMutex);
    return mStopRequested;
}

void QXVRequestWatchdog::_run()
{
    std::unique_lock<std::mutex> lock (mMutex);

    while (! mDone)
    {
        const auto stopRequested = mJob != nullptr && mJob->shouldExit();
        const auto deadlinePassed = mHasDeadline && std::chrono::steady_clock::now() >= mDeadline;

        if (stopRequested || deadlinePassed)
        {
            mFired = true;
            mStopRequested = stopRequested;
            // Under the lock, so the owner cannot destroy the stream while it is being cancelled.
            mCancelAction();
            return;
        }

        auto wakeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (POLL_INTERVAL_MILLISECONDS);
        if (mHasDeadline)
            wakeAt = std::min (wakeAt, mDeadline);
        // The predicate returns at once if mDone was already set before waiting, so the
        // destructor's wake-up is never missed.
        mWake.wait_until (lock, wakeAt, [this] { return mDone; });
    }
}
