#include "QXVRequestManager.h"
#include "QXVRequestBase.h"

QXVRequestManager::QXVRequestManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

std::shared_ptr<QXVRequestBase> QXVRequestManager::processRequest (std::shared_ptr<QXVRequestBase> request)
{
    const juce::ScopedLock lock (mQueueLock);
    for (const auto& queued : mQueue)
        if (queued->getRequestIdentifier() == request->getRequestIdentifier())
            return queued;
    mQueue.push_back (request);
    return request;
}

int QXVRequestManager::getNumQueuedRequests()
{
    const juce::ScopedLock lock (mQueueLock);
    return (int) mQueue.size();
}
