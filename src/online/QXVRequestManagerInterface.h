#pragma once

#include "QXVRequestResponse.h"

#include <atomic>
#include <memory>
#include <unordered_map>

class QXVRequestBase;

// The single place through which background requests start; also keeps the connection state.
class QXVRequestManagerInterface
{
public:
    using RequestMap = std::unordered_map<juce::String, std::shared_ptr<QXVRequestBase>>;

    virtual ~QXVRequestManagerInterface() = default;

    virtual std::shared_ptr<QXVRequestBase> processRequest (std::shared_ptr<QXVRequestBase> request) = 0;
    virtual void processDelayedRequests() = 0;
    virtual bool hasNetworkConnection() const = 0;
    virtual bool connectionStatusInitialized() const = 0;
    virtual void notifyOfConnectionStatus (QXVRequestBase* request, const QXVRequestResponse& response) = 0;

    // Requests in flight plus those held back.
    int getNumQueuedRequests() const
    {
        const juce::ScopedLock lock (mQueueLock);
        return (int) (mQueue.size() + mDelayedRequests.size());
    }

    // Whether the last latest-version request of this instance ended without a usable reply, so
    // that nothing claims the plug-in is up to date.
    void setUpdateCheckFailed (bool failed) noexcept { mUpdateCheckFailed = failed; }
    bool hasUpdateCheckFailed() const noexcept { return mUpdateCheckFailed; }

protected:
    RequestMap mQueue;
    RequestMap mDelayedRequests;
    juce::CriticalSection mQueueLock;
    std::atomic<bool> mUpdateCheckFailed { false };
};
