#pragma once

#include "QXVRequestManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_events/juce_events.h>

// Queues requests by their unique identifier, runs each in the pool of its type, drops it on the
// message thread once its pool has let go of it, and derives the connection state from every
// request that reports its outcome.
//
// Lock order: the queue lock before the thread-pool manager's and the message bus's; the connection
// lock before the notification queue's and the message bus's. The two are never held together.
class QXVRequestManager : public QXVRequestManagerInterface,
                          public QXVProcessorAccess,
                          public juce::Timer
{
public:
    explicit QXVRequestManager (QXVProcessorInterface* processorInterface);
    ~QXVRequestManager() override = default;

    std::shared_ptr<QXVRequestBase> processRequest (std::shared_ptr<QXVRequestBase> request) override;
    void processDelayedRequests() override;
    bool hasNetworkConnection() const override;
    bool connectionStatusInitialized() const override;
    void notifyOfConnectionStatus (QXVRequestBase* request, const QXVRequestResponse& response) override;

    void timerCallback() override;

    static constexpr int TIMER_INTERVAL_MILLISECONDS = 100;

private:
    void _processRequest (const std::shared_ptr<QXVRequestBase>& request);
    void _postMessage (const juce::String& identifier, const juce::var& payload = {});
    void _removeConnectionIssues();
    void _queueConnectionIssue (bool maintenance);

    bool mHasNetworkConnection = false;
    bool mConnectionStatusInitialized = false;
    juce::CriticalSection mConnectionLock;

    JUCE_DECLARE_NON_COPYABLE (QXVRequestManager)
};
