#pragma once

#include "QXVThreadPoolJobBase.h"

#include <condition_variable>
#include <juce_core/juce_core.h>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of worker threads that run queued jobs in their order. It never owns a job: the caller
// keeps each alive until the pool no longer holds it.
//
// Nothing here ever kills a thread. A stop only asks running jobs to exit (and drops queued ones); a
// wait with a time-out only stops waiting. The destructor asks the jobs still held to exit and then
// joins every worker without a time-out, so no thread of the pool outlives it, however late the
// machine lets them run. That wait is only as long as the running jobs take to end once asked, which
// is why every job must end promptly then.
class QXVThreadPool
{
public:
    // Starts the workers at once, named for debuggers (the system keeps 15 bytes of the name). A pool
    // the system gives fewer threads runs its jobs on those it has.
    QXVThreadPool (int numThreads, const juce::String& threadName);
    ~QXVThreadPool();

    class JobSelector
    {
    public:
        virtual ~JobSelector() = default;
        virtual bool isJobSuitable (QXVThreadPoolJobBase* job) = 0;
    };

    // Queues the job unless some pool already holds it; returns whether it was queued.
    bool addJob (QXVThreadPoolJobBase* job);

    // Drops the queued jobs the selector accepts (every job without one), asks the running ones it
    // accepts to exit when told to interrupt them, and waits for those up to the time-out (-1: as long
    // as they take). False when some still run when the wait ends; they go on, and leave the pool
    // when they end.
    bool removeAllJobs (bool interruptRunningJobs, int timeOutMilliseconds, JobSelector* selector = nullptr);

    // Waits up to the time-out (-1: as long as it takes) until the pool no longer holds the job.
    bool waitForJobToFinish (const QXVThreadPoolJobBase* job, int timeOutMilliseconds) const;

    // Whether the job is queued or running here.
    bool contains (const QXVThreadPoolJobBase* job) const;
    bool isJobRunning (const QXVThreadPoolJobBase* job) const;
    // Queued and running jobs.
    int getNumJobs() const;
    int getNumThreads() const noexcept { return (int) mThreads.size(); }

private:
    void _runWorker (const juce::String& threadName);
    QXVThreadPoolJobBase* _findQueuedJob() const;
    bool _holds (const QXVThreadPoolJobBase* job) const;
    void _release (size_t index);
    template <typename Predicate>
    bool _waitFor (std::unique_lock<std::mutex>& lock, int timeOutMilliseconds, Predicate done) const;

    // Guards the job list, the jobs' pool pointers and running flags, and the quit flag.
    mutable std::mutex mLock;
    // Workers wait here for a queued job or the quit.
    std::condition_variable mWorkArrived;
    // Signalled whenever a job leaves the pool or stops running.
    mutable std::condition_variable mJobLeft;
    std::vector<QXVThreadPoolJobBase*> mJobs;
    bool mQuitting = false;
    std::vector<std::thread> mThreads;

    JUCE_DECLARE_NON_COPYABLE (QXVThreadPool)
};
