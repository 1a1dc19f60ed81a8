#pragma once

#include "QXVProcessorAccess.h"
#include "QXVThreadPool.h"
#include "QXVThreadPoolManagerInterface.h"
#include <array>
#include <juce_events/juce_events.h>

// Creates a pool when the first job of its type arrives and deletes it once it has run dry. A 100 ms
// timer on the message thread drops the entries of jobs that have left their pool, posts their finish
// messages and deletes idle pools; it runs only while there is work.
//
// No stop kills a thread (see QXVThreadPool): stopAllJobs asks every job to exit and waits a bounded
// time for them, and a pool is deleted only by joining its threads, which for an idle pool is at once
// and at shutdown takes as long as the jobs that ignored the stop still run.
class QXVThreadPoolManager : public QXVThreadPoolManagerInterface,
                             public QXVProcessorAccess,
                             private juce::Timer
{
public:
    // logicalProcessorCount 0 asks the system; tests pass a count to pin the pool sizes.
    explicit QXVThreadPoolManager (QXVProcessorInterface* processorInterface, int logicalProcessorCount = 0);
    ~QXVThreadPoolManager() override;

    void processJob (JobPointer job, juce::String startMessage, juce::String finishMessage) override;
    void stopAllJobs() override;
    bool containsJob (JobPointer job) override;
    bool removeJobs (QXVThreadPoolType type, const std::vector<JobPointer>& jobs, int timeOutMilliseconds) override;

    static int getThreadCountFor (QXVThreadPoolType type, int logicalProcessorCount) noexcept;

    // How long stopAllJobs waits for the running jobs of one pool.
    void setStopTimeout (int milliseconds) noexcept { mStopTimeoutMilliseconds = milliseconds; }

    // For tests and diagnostics: the thread count of the pool of that type, 0 when it does not exist.
    int getPoolThreadCount (QXVThreadPoolType type);
    int getNumListedJobs();
    bool isHousekeepingRunning() const noexcept { return isTimerRunning(); }

    void timerCallback() override;

    static constexpr int STOP_TIMEOUT_MILLISECONDS = 5500;
    static constexpr int TIMER_INTERVAL_MILLISECONDS = 100;

private:
    std::array<std::unique_ptr<QXVThreadPool>, QXVThreadPoolDefines::NUM_POOL_TYPES> mPools;
    // Jobs that stopAllJobs did not see end in time. They stay alive until their pool lets go.
    std::vector<JobPointer> mAbandonedJobs;
    const int mLogicalProcessorCount;
    int mStopTimeoutMilliseconds = STOP_TIMEOUT_MILLISECONDS;

    bool _isInAnyPool (const QXVThreadPoolJobBase* job);
    void _postMessage (const juce::String& identifier);
};
