#include "QXVThreadPoolJobBase.h"

namespace
{
// A plain pointer: no destructor to register, so the plug-in's code never stays pinned by a thread.
thread_local QXVThreadPoolJobBase* currentJob = nullptr;
} // namespace

QXVThreadPoolJobBase::QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type) : mJobName (name), mPoolType (type) {}

QXVThreadPoolJobBase::~QXVThreadPoolJobBase()
{
    // A job must never be freed while a pool still holds it: its thread would run freed memory.
    jassert (mPool.load() == nullptr);
}

void QXVThreadPoolJobBase::signalJobShouldExit()
{
    mShouldExit.store (true);
    mStopEvent.signal();
    stopRequested();
}

QXVThreadPoolJobBase* QXVThreadPoolJobBase::getCurrentThreadPoolJob() noexcept { return currentJob; }

bool QXVThreadPoolJobBase::waitUnlessStopped (int milliseconds)
{
    if (shouldExit())
        return false;

    mStopEvent.wait (milliseconds);
    return ! shouldExit();
}

void QXVThreadPoolJobBase::_setCurrentThreadPoolJob (QXVThreadPoolJobBase* job) noexcept { currentJob = job; }
