#pragma once

#include "QXVThreadPoolType.h"
#include <atomic>
#include <juce_core/juce_core.h>

class QXVThreadPool;

// Base of every job the thread-pool manager runs. Jobs are shared objects; the manager keeps each
// one alive until its pool has let go of it.
//
// A stop never kills the thread a job runs on: the pool only asks the job to exit and then waits for
// it, so every job must end promptly once asked. Long work checks shouldExit() between steps, waits
// with waitUnlessStopped() rather than sleeping, and a job blocked in a call it cannot poll overrides
// stopRequested() to abort that call (it runs on the thread that asks for the stop, under its pool's
// lock, so it must not call into the pool).
class QXVThreadPoolJobBase
{
public:
    enum JobStatus
    {
        jobHasFinished = 0,
        // Queued again at the back of its pool, unless it was asked to exit.
        jobNeedsRunningAgain
    };

    QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type);
    virtual ~QXVThreadPoolJobBase();

    // Concrete jobs do their work here; a job without work of its own finishes at once.
    virtual JobStatus runJob() { return jobHasFinished; }

    const juce::String& getJobName() const noexcept { return mJobName; }
    QXVThreadPoolType getPoolType() const noexcept { return mPoolType; }

    // True while a pool thread runs the job; a queued job is not running.
    bool isRunning() const noexcept { return mIsRunning.load(); }
    bool shouldExit() const noexcept { return mShouldExit.load(); }
    // Asks the job to exit: shouldExit() turns true, waitUnlessStopped() returns and stopRequested() runs.
    void signalJobShouldExit();

    // The job the calling thread is running for its pool, or nullptr on any other thread.
    static QXVThreadPoolJobBase* getCurrentThreadPoolJob() noexcept;

protected:
    // Waits up to the given time; returns false at once when the job has been asked to stop.
    bool waitUnlessStopped (int milliseconds);

    virtual void stopRequested() {}

private:
    friend class QXVThreadPool;

    const juce::String mJobName;
    const QXVThreadPoolType mPoolType;
    std::atomic<bool> mIsRunning { false };
    std::atomic<bool> mShouldExit { false };
    // The pool holding the job, queued or running. Taken by a compare-exchange, so two pools never
    // hold one job; cleared by the pool, under its lock, as it lets go.
    std::atomic<QXVThreadPool*> mPool { nullptr };
    juce::WaitableEvent mStopEvent { true };

    // The pool sets and clears the calling thread's current job around each run.
    static void _setCurrentThreadPoolJob (QXVThreadPoolJobBase* job) noexcept;

    JUCE_DECLARE_NON_COPYABLE (QXVThreadPoolJobBase)
};
