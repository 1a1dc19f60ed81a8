#pragma once

#include "QXVRequestManagerInterface.h"
#include "frame/QXVProcessorAccess.h"
#include <juce_core/juce_core.h>
#include <vector>

// Stand-in: queues requests and runs none (no network).
class QXVRequestManager : public QXVRequestManagerInterface,
                          public QXVProcessorAccess
{
public:
    explicit QXVRequestManager (QXVProcessorInterface* processorInterface);
    ~QXVRequestManager() override = default;

    std::shared_ptr<QXVRequestBase> processRequest (std::shared_ptr<QXVRequestBase> request) override;
    int getNumQueuedRequests() override;

private:
    juce::CriticalSection mQueueLock;
    std::vector<std::shared_ptr<QXVRequestBase>> mQueue;
};
