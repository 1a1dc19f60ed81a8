#pragma once

#include "QXVThreadPoolType.h"
#include <juce_core/juce_core.h>

// Stand-in: a job that a pool runs.
class QXVThreadPoolJobBase : public juce::ThreadPoolJob
{
public:
    QXVThreadPoolJobBase (const juce::String& name, QXVThreadPoolType type);

    QXVThreadPoolType getPoolType() const noexcept { return mPoolType; }
    JobStatus runJob() override;
    virtual void performJob() {}

private:
    QXVThreadPoolType mPoolType;
};
