#include "QXVThreadPoolJobBase.h"

QXVThreadPoolJobBase::QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type)
    : juce::ThreadPoolJob (name), mPoolType (type)
{
    addListener (this);
}

QXVThreadPoolJobBase::~QXVThreadPoolJobBase() { removeListener (this); }

bool QXVThreadPoolJobBase::waitUnlessStopped (int milliseconds)
{
    if (shouldExit())
        return false;

    mStopEvent.wait (milliseconds);
    return ! shouldExit();
}

void QXVThreadPoolJobBase::exitSignalSent()
{
    mStopEvent.signal();
    stopRequested();
}
