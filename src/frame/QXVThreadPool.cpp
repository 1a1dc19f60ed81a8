/*
 * Runs queued jobs on a fixed set of threads that share one mutex. addJob claims a job's mPool
 * pointer by compare-exchange and appends the job. Each worker waits on mWorkArrived, takes the
 * first job not marked running, runs it with the lock released, then re-queues it at the back or
 * releases it. Every release or end of a run signals mJobLeft, which removeAllJobs and
 * waitForJobToFinish wait on. The destructor sets the quit flag, drops queued jobs, asks running
 * ones to exit and joins every thread.
 */
#include "QXVThreadPool.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>
#include <pthread.h>
#include <system_error>

QXVThreadPool::QXVThreadPool (int numThreads, const juce::String& threadName)
{
    mThreads.reserve ((size_t) juce::jmax (0, numThreads));
    for (int i = 0; i < numThreads; ++i)
    {
        // A thread the system cannot create throws std::system_error. Creation stops there, and
        // the pool runs on the threads it already has.
        try
        {
            mThreads.emplace_back ([this, threadName] { _runWorker (threadName); });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    // With no thread, a queued job would never run.
    jassert (! mThreads.empty());
}

QXVThreadPool::~QXVThreadPool()
{
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mQuitting = true;
        // Walks backwards so that erasing index i in _release does not shift the entries not yet
        // visited.
        for (size_t i = mJobs.size(); i-- > 0;)
        {
            if (mJobs[i]->isRunning())
                mJobs[i]->signalJobShouldExit();
            else
                _release (i);
        }
    }
    mWorkArrived.notify_all();

    // No time-out: a worker ends once its job has, and is never killed on the way.
    for (auto& thread : mThreads)
        thread.join();
}

bool QXVThreadPool::addJob (QXVThreadPoolJobBase* job)
{
    if (job == nullptr)
        return false;

    {
        const std::lock_guard<std::mutex> lock (mLock);
        QXVThreadPool* noPool = nullptr;
        // The exchange fails when any pool, this one included, already holds the job. This stops a
        // job from being queued twice.
        if (mQuitting || ! job->mPool.compare_exchange_strong (noPool, this))
            return false;

        // Clears state left over from an earlier run. The stop event is reset so waitUnlessStopped
        // waits again.
        job->mShouldExit.store (false);
        job->mIsRunning.store (false);
        job->mStopEvent.reset();
        mJobs.push_back (job);
    }
    mWorkArrived.notify_one();
    return true;
}

bool QXVThreadPool::removeAllJobs (bool interruptRunningJobs, int timeOutMilliseconds, JobSelector* selector)
{
    std::vector<const QXVThreadPoolJobBase*> running;
    std::unique_lock<std::mutex> lock (mLock);

    for (size_t i = mJobs.size(); i-- > 0;)
    {
        auto* job = mJobs[i];
        if (selector != nullptr && ! selector->isJobSuitable (job))
            continue;

        if (! job->isRunning())
        {
            _release (i);
            continue;
        }

        running.push_back (job);
        // Under the lock, so the job cannot leave and be freed in between.
        if (interruptRunningJobs)
            job->signalJobShouldExit();
    }
    mJobLeft.notify_all();

    // A running job that ends and is queued again is held but not running, so it also counts as
    // done.
    return _waitFor (lock, timeOutMilliseconds, [this, &running] {
        // _holds is checked before isRunning, so a job that has left the pool, and may already be
        // freed, is never dereferenced.
        return std::none_of (running.begin(), running.end(), [this] (const QXVThreadPoolJobBase* job) { return _holds (job) && job->isRunning(); });
    });
}

bool QXVThreadPool::waitForJobToFinish (const QXVThreadPoolJobBase* job, int timeOutMilliseconds) const
{
    std::unique_lock<std::mutex> lock (mLock);
    return _waitFor (lock, timeOutMilliseconds, [this, job] { return ! _holds (job); });
}

bool QXVThreadPool::contains (const QXVThreadPoolJobBase* job) const
{
    const std::lock_guard<std::mutex> lock (mLock);
    return _holds (job);
}

bool QXVThreadPool::isJobRunning (const QXVThreadPoolJobBase* job) const
{
    const std::lock_guard<std::mutex> lock (mLock);
    return _holds (job) && job->isRunning();
}

int QXVThreadPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> lock (mLock);
    return (int) mJobs.size();
}

void QXVThreadPool::_runWorker (const juce::String& threadName)
{
    // The system limits a thread name to 15 bytes plus the terminator, so longer names are cut.
    pthread_setname_np (pthread_self(), threadName.toStdString().substr (0, 15).c_str());

    std::unique_lock<std::mutex> lock (mLock);
    for (;;)
    {
        // Waits without a time-out: a starved machine may wake it late, which delays nothing but
        // this thread's next job.
        QXVThreadPoolJobBase* job = nullptr;
        // The predicate runs under the lock and stores the found job as a side effect, so job is
        // set whenever it returns true and the pool is not quitting.
        mWorkArrived.wait (lock, [this, &job] { return mQuitting || (job = _findQueuedJob()) != nullptr; });
        if (mQuitting)
            return;

        // Marked running before the lock is released, so no other worker can take the same job.
        job->mIsRunning.store (true);
        lock.unlock();

        auto status = QXVThreadPoolJobBase::jobHasFinished;
        QXVThreadPoolJobBase::_setCurrentThreadPoolJob (job);
        try
        {
            status = job->runJob();
        }
        catch (const abi::__forced_unwind&)
        {
            // A cancelled thread must unwind; swallowing it aborts the process.
            throw;
        }
        catch (...)
        {
            // A job must not throw; one that does ends as finished rather than taking its host down.
            jassertfalse;
        }
        QXVThreadPoolJobBase::_setCurrentThreadPoolJob (nullptr);

        lock.lock();
        job->mIsRunning.store (false);
        // The index is searched for again, because other threads may have added or removed jobs
        // while this one ran unlocked.
        const auto position = (size_t) (std::find (mJobs.begin(), mJobs.end(), job) - mJobs.begin());
        jassert (position < mJobs.size());
        if (position < mJobs.size())
        {
            // A job asked to exit does not run again, and after this the worker never touches it:
            // its owner may free it as soon as the pool lets go.
            if (status == QXVThreadPoolJobBase::jobNeedsRunningAgain && ! job->shouldExit() && ! mQuitting)
            {
                // Moving it to the back lets queued jobs run first. For example, [A, B] with A
                // running again becomes [B, A].
                mJobs.erase (mJobs.begin() + (std::ptrdiff_t) position);
                mJobs.push_back (job);
                mWorkArrived.notify_one();
            }
            else
            {
                _release (position);
            }
        }
        // Signalled on both paths, because the running flag changed even when the job stays
        // queued.
        mJobLeft.notify_all();
    }
}

QXVThreadPoolJobBase* QXVThreadPool::_findQueuedJob() const
{
    for (auto* job : mJobs)
        if (! job->isRunning())
            return job;
    return nullptr;
}

bool QXVThreadPool::_holds (const QXVThreadPoolJobBase* job) const
{
    return job != nullptr && std::find (mJobs.begin(), mJobs.end(), job) != mJobs.end();
}

void QXVThreadPool::_release (size_t index)
{
    // The pool pointer is cleared before the erase, so the job can be added to any pool again at
    // once.
    mJobs[index]->mPool.store (nullptr);
    mJobs.erase (mJobs.begin() + (std::ptrdiff_t) index);
}

template <typename Predicate>
bool QXVThreadPool::_waitFor (std::unique_lock<std::mutex>& lock, int timeOutMilliseconds, Predicate done) const
{
    // A negative time-out waits until done holds. Otherwise wait_for returns the predicate's value
    // when it wakes or times out.
    if (timeOutMilliseconds < 0)
    {
        mJobLeft.wait (lock, done);
        return true;
    }
    return mJobLeft.wait_for (lock, std::chrono::milliseconds (timeOutMilliseconds), done);
}
