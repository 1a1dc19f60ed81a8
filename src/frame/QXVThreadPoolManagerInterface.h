#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class QXVThreadPoolJobBase;

class QXVThreadPoolManagerInterface
{
public:
    virtual ~QXVThreadPoolManagerInterface() = default;

    virtual void processJob (std::shared_ptr<QXVThreadPoolJobBase> job, juce::String startMessage, juce::String finishMessage) = 0;
    virtual void stopAllJobs() = 0;
};
