#include "QXVThreadPoolManager.h"
#include "QXVMessageManagerInterface.h"
#include "QXVProcessorInterface.h"
#include "QXVThreadPoolJobBase.h"

namespace
{
constexpr int MAX_THREADS_PER_POOL = 8;
constexpr int MIN_PRIMARY_ACTION_THREADS = 4;

int poolIndexOf (const QXVThreadPoolJobBase& job) noexcept
{
    const auto index = (int) job.getPoolType();
    jassert (juce::isPositiveAndBelow (index, QXVThreadPoolDefines::NUM_POOL_TYPES));
    return juce::isPositiveAndBelow (index, QXVThreadPoolDefines::NUM_POOL_TYPES) ? index : 0;
}
} // namespace

QXVThreadPoolManager::QXVThreadPoolManager (QXVProcessorInterface* processorInterface, int logicalProcessorCount)
    : QXVProcessorAccess (processorInterface),
      mLogicalProcessorCount (logicalProcessorCount > 0 ? logicalProcessorCount : juce::SystemStats::getNumCpus())
{
}

QXVThreadPoolManager::~QXVThreadPoolManager()
{
    stopAllJobs();
    stopTimer();

    // Each pool leaves its slot under the lock and is deleted outside it: a job that ignored the stop
    // may still call into the manager while the deletion waits for it to end. Once the pools are gone
    // no job runs any more.
    for (int type = QXVThreadPoolDefines::NUM_POOL_TYPES; --type >= 0;)
    {
        std::unique_ptr<QXVThreadPool> pool;
        {
            const juce::ScopedLock lock (mJobsLock);
            pool = std::move (mPools[(size_t) type]);
        }
        pool.reset();
    }

    const juce::ScopedLock lock (mJobsLock);
    mAbandonedJobs.clear();
    mJobs.clear();
}

int QXVThreadPoolManager::getThreadCountFor (QXVThreadPoolType type, int logicalProcessorCount) noexcept
{
    const auto count = juce::jmin (logicalProcessorCount, MAX_THREADS_PER_POOL);
    return juce::jmax (count, type == QXVThreadPoolType::PrimaryAction ? MIN_PRIMARY_ACTION_THREADS : 1);
}

void QXVThreadPoolManager::processJob (JobPointer job, juce::String startMessage, juce::String finishMessage)
{
    if (job == nullptr)
        return;

    const juce::ScopedLock lock (mJobsLock);

    mJobs.add ({ job, std::move (finishMessage) });

    if (startMessage.isNotEmpty())
        _postMessage (startMessage);

    const auto index = poolIndexOf (*job);
    auto& pool = mPools[(size_t) index];
    if (pool == nullptr)
        pool = std::make_unique<QXVThreadPool> (getThreadCountFor ((QXVThreadPoolType) index, mLogicalProcessorCount),
                                                QXVThreadPoolTypeStrings[index]);

    // A job some pool already holds runs only once; its second list entry stays.
    pool->addJob (job.get());

    startTimer (TIMER_INTERVAL_MILLISECONDS);
}

void QXVThreadPoolManager::stopAllJobs()
{
    juce::Array<QXVThreadPool*> pools;
    {
        const juce::ScopedLock lock (mJobsLock);
        for (auto& pool : mPools)
            if (pool != nullptr)
                pools.add (pool.get());
    }

    // Not under the lock: a job that is finishing may still call into the manager. Pools are only
    // deleted on the message thread, where this runs. Every running job is asked to stop before
    // any is waited for, so the waits overlap instead of adding up pool by pool. A job still running
    // when the wait ends is left running, never killed.
    for (auto* pool : pools)
        pool->removeAllJobs (true, 0);
    for (auto* pool : pools)
        pool->removeAllJobs (true, mStopTimeoutMilliseconds);

    const juce::ScopedLock lock (mJobsLock);
    for (const auto& entry : mJobs)
        if (_isInAnyPool (entry.first.get()))
            mAbandonedJobs.push_back (entry.first);
    mJobs.clear();

    if (! mAbandonedJobs.empty())
        startTimer (TIMER_INTERVAL_MILLISECONDS);
}

bool QXVThreadPoolManager::containsJob (JobPointer job)
{
    const juce::ScopedLock lock (mJobsLock);
    return _isInAnyPool (job.get());
}

bool QXVThreadPoolManager::removeJobs (QXVThreadPoolType type, const std::vector<JobPointer>& jobs, int timeOutMilliseconds)
{
    struct QXVJobSelector : public QXVThreadPool::JobSelector
    {
        explicit QXVJobSelector (const std::vector<JobPointer>& jobsToRemove) : mJobsToRemove (jobsToRemove) {}

        bool isJobSuitable (QXVThreadPoolJobBase* job) override
        {
            if (job == nullptr)
                return false;
            return std::any_of (mJobsToRemove.begin(), mJobsToRemove.end(), [job] (const JobPointer& p) { return p.get() == job; });
        }

        const std::vector<JobPointer>& mJobsToRemove;
    };

    const auto index = (int) type;
    if (! juce::isPositiveAndBelow (index, QXVThreadPoolDefines::NUM_POOL_TYPES))
        return false;

    // Held throughout so the tick cannot delete the pool under a caller on another thread.
    const juce::ScopedLock lock (mJobsLock);
    auto& pool = mPools[(size_t) index];
    if (pool == nullptr)
        return false;

    QXVJobSelector selector (jobs);
    return pool->removeAllJobs (true, timeOutMilliseconds, &selector);
}

int QXVThreadPoolManager::getPoolThreadCount (QXVThreadPoolType type)
{
    const juce::ScopedLock lock (mJobsLock);
    auto& pool = mPools[(size_t) juce::jlimit (0, QXVThreadPoolDefines::NUM_POOL_TYPES - 1, (int) type)];
    return pool != nullptr ? pool->getNumThreads() : 0;
}

int QXVThreadPoolManager::getNumListedJobs()
{
    const juce::ScopedLock lock (mJobsLock);
    return mJobs.size();
}

void QXVThreadPoolManager::timerCallback()
{
    const juce::ScopedLock lock (mJobsLock);

    // Newest first, so the finish messages of one tick go out in reverse submission order.
    for (int i = mJobs.size(); --i >= 0;)
    {
        if (i >= mJobs.size() || containsJob (mJobs.getReference (i).first))
            continue;

        const auto finishMessage = mJobs.getReference (i).second;
        mJobs.remove (i);

        if (finishMessage.isNotEmpty())
            _postMessage (finishMessage);
    }

    mAbandonedJobs.erase (std::remove_if (mAbandonedJobs.begin(), mAbandonedJobs.end(),
                                          [this] (const JobPointer& job) { return ! _isInAnyPool (job.get()); }),
                          mAbandonedJobs.end());

    bool anyPoolBusy = false;
    for (auto& pool : mPools)
    {
        if (pool == nullptr)
            continue;

        if (pool->getNumJobs() > 0)
            anyPoolBusy = true;
        else
            pool.reset();
    }

    if (mJobs.isEmpty() && ! anyPoolBusy && mAbandonedJobs.empty())
        stopTimer();
}

bool QXVThreadPoolManager::_isInAnyPool (const QXVThreadPoolJobBase* job)
{
    if (job == nullptr)
        return false;

    for (auto& pool : mPools)
        if (pool != nullptr && pool->contains (job))
            return true;
    return false;
}

void QXVThreadPoolManager::_postMessage (const juce::String& identifier)
{
    auto* processor = getProcessorInterface();
    if (auto* bus = processor != nullptr ? processor->getMessageManagerInterface() : nullptr)
        bus->postMessage (identifier, {}, {}, {}, {});
}
