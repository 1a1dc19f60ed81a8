#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <juce_core/juce_core.h>

// Ends a blocking exchange from outside: the toolkit's stream can neither be given a total time
// limit nor poll for a stop, so a helper thread calls the cancel action once the deadline passes or
// the pool job running the exchange is asked to stop. The destructor returns only after the helper
// has finished, so the cancelled stream may be destroyed right after it.
class QXVRequestWatchdog
{
public:
    // A deadline of 0 or less means none; jobToWatch may be null.
    QXVRequestWatchdog (juce::ThreadPoolJob* jobToWatch, int deadlineMilliseconds, std::function<void()> cancelAction);
    ~QXVRequestWatchdog();

    bool hasFired() const;
    bool wasStopRequested() const;

    static constexpr int POLL_INTERVAL_MILLISECONDS = 20;

private:
    void _run();

    juce::ThreadPoolJob* const mJob;
    const std::chrono::steady_clock::time_point mDeadline;
    const bool mHasDeadline;
    const std::function<void()> mCancelAction;

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    bool mFired = false;
    bool mStopRequested = false;
    std::thread mThread;

    JUCE_DECLARE_NON_COPYABLE (QXVRequestWatchdog)
};
