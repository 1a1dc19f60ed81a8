/*
 * Keeps one queue of background requests keyed by their unique identifier. processRequest adds a
 * request and hands it to the thread-pool manager, and a 100 ms timer later removes each entry
 * that the pool no longer holds and that shares no key with a delayed request. The timer posts a
 * message for each finished request and another once the queue is empty. Separately,
 * notifyOfConnectionStatus turns each reporting request's outcome into a connected or disconnected
 * state under its own lock. It posts messages and adds or removes connection issues only when that
 * state changes or a request forces an update.
 */
#include "QXVRequestManager.h"

#include "QXVActionableIssueManagerInterface.h"
#include "QXVIssues.h"
#include "QXVRequestBase.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"

QXVRequestManager::QXVRequestManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

std::shared_ptr<QXVRequestBase> QXVRequestManager::processRequest (std::shared_ptr<QXVRequestBase> request)
{
    // A null request returns null and leaves the queue untouched.
    if (request == nullptr)
        return nullptr;

    const juce::ScopedLock lock (mQueueLock);
    const juce::String key (request->getUniqueIdentifier());

    // A duplicate key gets back the request already queued rather than its own, and the new one is
    // never started.
    if (auto queued = mQueue.find (key); queued != mQueue.end())
    {
        getProcessorInterface()->getLogStream() << logDebug << "request ignored due to matching data string: " << key;
        return queued->second;
    }

    // Inserted before _processRequest so that the size check there sees this request: a size of 1
    // means the queue was empty before it.
    mQueue.emplace (key, request);
    getProcessorInterface()->getLogStream() << logTrace << request->getLogLinePreamble() << "added to request manager queue" << logFlush;
    _processRequest (request);
    getProcessorInterface()->getLogStream() << logTrace << "requests not yet processed: " << getNumQueuedRequests();
    return request;
}

void QXVRequestManager::_processRequest (const std::shared_ptr<QXVRequestBase>& request)
{
    // Both callers hold mQueueLock here, so the size read cannot race with the timer's erasures.
    if (! request->isSilent() && mQueue.size() == 1)
        _postMessage ("NETWORKING_REQUESTS_STARTED");

    if (auto* pools = getProcessorInterface()->getThreadPoolManagerInterface())
        pools->processJob (request, {}, {});

    // startTimer restarts the countdown on each call; the timer stops only in timerCallback, once
    // the queue is empty.
    startTimer (TIMER_INTERVAL_MILLISECONDS);
}

// Each held-back request is started and the delayed map is then emptied; these entries are not
// added to mQueue here.
void QXVRequestManager::processDelayedRequests()
{
    const juce::ScopedLock lock (mQueueLock);
    for (const auto& entry : mDelayedRequests)
        _processRequest (entry.second);
    mDelayedRequests.clear();
}

void QXVRequestManager::timerCallback()
{
    const juce::ScopedLock lock (mQueueLock);
    auto* pools = getProcessorInterface()->getThreadPoolManagerInterface();

    // erase returns the next iterator, which keeps the loop valid while finished entries are
    // removed.
    for (auto entry = mQueue.begin(); entry != mQueue.end();)
    {
        const auto request = entry->second;
        // With no thread-pool manager nothing counts as running, so every entry not held back is
        // removed on the next tick.
        const auto stillRunning = pools != nullptr && pools->containsJob (request);
        // An entry whose key is also in the delayed map stays queued even when no pool holds it.
        if (stillRunning || mDelayedRequests.count (entry->first) > 0)
        {
            ++entry;
            continue;
        }

        _postMessage ("REQUEST_FINISHED", request->mRequestID);
        entry = mQueue.erase (entry);
        getProcessorInterface()->getLogStream() << logTrace << request->getLogLinePreamble() << "removed from request manager queue\n"
                                                << "requests not yet processed: " << getNumQueuedRequests();
    }

    // This runs on any tick that finds the queue empty, including one where nothing was removed.
    if (mQueue.empty())
    {
        stopTimer();
        _postMessage ("ALL_NETWORKING_REQUESTS_COMPLETED");
    }
}

bool QXVRequestManager::hasNetworkConnection() const
{
    const juce::ScopedLock lock (mConnectionLock);
    return mHasNetworkConnection;
}

bool QXVRequestManager::connectionStatusInitialized() const
{
    const juce::ScopedLock lock (mConnectionLock);
    return mConnectionStatusInitialized;
}

void QXVRequestManager::notifyOfConnectionStatus (QXVRequestBase* request, const QXVRequestResponse& response)
{
    if (request == nullptr || ! request->mReportsConnectionStatus)
        return;

    // A 503 reply is read as maintenance. BadStatus with 503 gives disconnected plus a maintenance
    // issue, while BadStatus with 404 still counts as connected because the service answered.
    const auto isMaintenance = response.code.has_value() && *response.code == 503;
    bool connected = false;

    switch (response.status)
    {
        case QXVRequestCompletionStatus::Success: connected = true; break;
        case QXVRequestCompletionStatus::BadStatus: connected = ! isMaintenance; break;
        case QXVRequestCompletionStatus::NetworkFailure: connected = false; break;
        case QXVRequestCompletionStatus::JSONParseFailure: connected = true; break;
        case QXVRequestCompletionStatus::PermissionsFailure:
        case QXVRequestCompletionStatus::FileFailure:
        case QXVRequestCompletionStatus::EarlyTermination:
        case QXVRequestCompletionStatus::Unknown:
        default:
            // Says nothing about the service unless it answered that it is down.
            if (! isMaintenance)
                return;
            connected = false;
            break;
    }

    const juce::ScopedLock lock (mConnectionLock);

    // After the first report, an unchanged state is ignored unless the request forces an update,
    // so messages and issues follow transitions only.
    if (mConnectionStatusInitialized && ! request->mForcesConnectionStatusUpdate && connected == mHasNetworkConnection)
        return;

    mConnectionStatusInitialized = true;
    mHasNetworkConnection = connected;

    if (connected)
    {
        // Both issue kinds are cleared, since either a failure or maintenance may have been queued
        // earlier.
        _removeConnectionIssues();
        _postMessage ("NETWORK_CONNECTION_GAINED");
        return;
    }

    // The state still changes and the lost message is still posted when the request suppresses the
    // issue card.
    if (! request->mSuppressesConnectionIssues)
        _queueConnectionIssue (isMaintenance);
    _postMessage ("NETWORK_CONNECTION_LOST");
}

void QXVRequestManager::_removeConnectionIssues()
{
    auto* issues = getProcessorInterface()->getActionableIssueManager();
    if (issues == nullptr)
        return;

    for (const auto& issue : issues->getIssuesOfType<QXVIssues::ConnectionFailed>())
        issues->popActionableIssue (issue);
    for (const auto& issue : issues->getIssuesOfType<QXVIssues::MaintenanceMode>())
        issues->popActionableIssue (issue);
}

void QXVRequestManager::_queueConnectionIssue (bool maintenance)
{
    auto* issues = getProcessorInterface()->getActionableIssueManager();
    if (issues == nullptr)
        return;

    std::shared_ptr<QXVIssues::IssueBase> issue;
    if (maintenance)
        issue = std::make_shared<QXVIssues::MaintenanceMode> (getProcessorInterface());
    else
        issue = std::make_shared<QXVIssues::ConnectionFailed> (getProcessorInterface());
    issues->addActionableIssue (issue, true, true);
}

void QXVRequestManager::_postMessage (const juce::String& identifier, const juce::var& payload)
{
    // Without a message manager the message is dropped.
    if (auto* bus = getProcessorInterface()->getMessageManagerInterface())
        bus->postMessage (identifier, payload, {}, {}, {});
}
