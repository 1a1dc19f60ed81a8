#include "QXVThreadPoolJobBase.h"

QXVThreadPoolJobBase::QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type)
    : juce::ThreadPoolJob (name), mPoolType (type)
{
}

juce::ThreadPoolJob::JobStatus QXVThreadPoolJobBase::runJob()
{
    performJob();
    return jobHasFinished;
}
