#pragma once

#include "QXVThreadPoolType.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <utility>
#include <vector>

class QXVThreadPoolJobBase;

// Runs jobs on one thread pool per QXVThreadPoolType and announces their start and end on the bus.
class QXVThreadPoolManagerInterface
{
public:
    using JobPointer = std::shared_ptr<QXVThreadPoolJobBase>;

    virtual ~QXVThreadPoolManagerInterface() = default;

    virtual void processJob (JobPointer job, juce::String startMessage, juce::String finishMessage) = 0;
    virtual void stopAllJobs() = 0;
    virtual bool containsJob (JobPointer job) = 0;
    virtual bool removeJobs (QXVThreadPoolType type, const std::vector<JobPointer>& jobs, int timeOutMilliseconds) = 0;

    // Whether a job of class T that was submitted here is running on a pool thread right now; a job
    // that is only queued does not count.
    template <typename T>
    bool anyActiveJobsMatchingType()
    {
        const juce::ScopedLock lock (mJobsLock);
        for (const auto& entry : mJobs)
            if (auto* job = dynamic_cast<T*> (entry.first.get()); job != nullptr && job->isRunning())
                return true;
        return false;
    }

    // Whether a job of class T that was submitted here still waits in its pool or runs there.
    template <typename T>
    bool anyQueuedOrActiveJobsMatchingType()
    {
        const juce::ScopedLock lock (mJobsLock);
        for (const auto& entry : mJobs)
            if (dynamic_cast<T*> (entry.first.get()) != nullptr && containsJob (entry.first))
                return true;
        return false;
    }

protected:
    // Submitted jobs with their finish messages, in submission order.
    juce::Array<std::pair<JobPointer, juce::String>> mJobs;
    juce::CriticalSection mJobsLock;
};
