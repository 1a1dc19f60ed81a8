#pragma once

#include "QXVActionableIssueManagerInterface.h"
#include "QXVIssues.h"
#include <vector>

// Stand-in: the notification queue, without popups.
class QXVActionableIssueManager : public QXVActionableIssueManagerInterface,
                                  public QXVProcessorAccess
{
public:
    explicit QXVActionableIssueManager (QXVProcessorInterface* processorInterface);
    ~QXVActionableIssueManager() override = default;

    bool addActionableIssue (std::shared_ptr<QXVIssues::IssueBase> issue, bool show, bool notify) override;
    void popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue) override;
    std::vector<std::shared_ptr<QXVIssues::IssueBase>> getAllIssues() override;
    int getNumQueuedIssues() override;
    std::vector<std::shared_ptr<QXVIssues::IssueBase>> getQueue();

private:
    juce::CriticalSection mLock;
    std::vector<std::shared_ptr<QXVIssues::IssueBase>> mQueue;
};
