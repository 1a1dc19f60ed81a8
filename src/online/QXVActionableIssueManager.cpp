#include "QXVActionableIssueManager.h"

QXVActionableIssueManager::QXVActionableIssueManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

bool QXVActionableIssueManager::addActionableIssue (std::shared_ptr<QXVIssues::IssueBase> issue, bool, bool)
{
    const juce::ScopedLock lock (mLock);
    if (issue == nullptr)
        return false;
    for (const auto& queued : mQueue)
        if (queued->getKey() == issue->getKey())
            return false;
    mQueue.push_back (std::move (issue));
    return true;
}

int QXVActionableIssueManager::getNumQueuedIssues()
{
    const juce::ScopedLock lock (mLock);
    return (int) mQueue.size();
}

std::vector<std::shared_ptr<QXVIssues::IssueBase>> QXVActionableIssueManager::getQueue()
{
    const juce::ScopedLock lock (mLock);
    return mQueue;
}

void QXVActionableIssueManager::popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue)
{
    const juce::ScopedLock lock (mLock);
    if (issue == nullptr)
        return;
    mQueue.erase (std::remove_if (mQueue.begin(), mQueue.end(), [&] (const auto& queued) { return queued->getKey() == issue->getKey(); }),
                  mQueue.end());
}

std::vector<std::shared_ptr<QXVIssues::IssueBase>> QXVActionableIssueManager::getAllIssues() { return getQueue(); }
