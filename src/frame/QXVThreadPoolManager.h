#pragma once

#include "QXVProcessorAccess.h"
#include "QXVThreadPoolManagerInterface.h"

// Stand-in: keeps submitted jobs without running them.
class QXVThreadPoolManager : public QXVThreadPoolManagerInterface,
                             public QXVProcessorAccess
{
public:
    explicit QXVThreadPoolManager (QXVProcessorInterface* processorInterface);

    void processJob (std::shared_ptr<QXVThreadPoolJobBase> job, juce::String, juce::String) override;
    void stopAllJobs() override;

private:
    std::vector<std::shared_ptr<QXVThreadPoolJobBase>> mJobs;
};
