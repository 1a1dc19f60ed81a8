#pragma once

#include "QXVThreadPoolType.h"
#include <juce_core/juce_core.h>

// Base of every job the thread-pool manager runs. Jobs are shared objects; the manager keeps each
// one alive until its pool has let go of it.
//
// A job must end promptly once asked to stop: long work checks shouldExit() between steps, waits with
// waitUnlessStopped() rather than sleeping, and a job blocked in a call it cannot poll overrides
// stopRequested() to abort that call (it runs on the thread that asks for the stop).
class QXVThreadPoolJobBase : public juce::ThreadPoolJob,
                             private juce::Thread::Listener
{
public:
    QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type);
    ~QXVThreadPoolJobBase() override;

    QXVThreadPoolType getPoolType() const noexcept { return mPoolType; }

    // Concrete jobs do their work here; a job without work of its own finishes at once.
    JobStatus runJob() override { return jobHasFinished; }

protected:
    // Waits up to the given time; returns false at once when the job has been asked to stop.
    bool waitUnlessStopped (int milliseconds);

    virtual void stopRequested() {}

private:
    QXVThreadPoolType mPoolType;
    juce::WaitableEvent mStopEvent;

    void exitSignalSent() override;

    JUCE_DECLARE_NON_COPYABLE (QXVThreadPoolJobBase)
};
