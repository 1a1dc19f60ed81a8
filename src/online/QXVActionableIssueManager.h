#pragma once

#include "QXVActionableIssueManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The notification queue. One recursive lock guards the queue and the active position: messages
// are posted while it is held, and on the message thread their listeners call straight back in.
class QXVActionableIssueManager : public QXVActionableIssueManagerInterface,
                                  public QXVProcessorAccess
{
public:
    explicit QXVActionableIssueManager (QXVProcessorInterface* processorInterface);

    void addActionableIssue (IssuePtr issue, bool showPopup, bool postMessages) override;
    void popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue) override;
    void setActiveIssue (IssuePtr issue) override;
    void incrementActiveIssue (bool backwards) override;
    IssuePtr getActiveIssue() override;
    bool containsIssue (IssuePtr issue) override;
    bool hasIssuesInQueue() override;
    std::deque<IssuePtr> getAllIssues() override;
    int getNumIssues() override;
    int getActiveIssuePosition() override;
    bool shouldShowOnEditorConstruction() override;
    void editorDestroyed() override;
    bool hasAnyUnskippableIssues() const override;

    ~QXVActionableIssueManager() override = default;

private:
    using Queue = std::deque<IssuePtr>;

    // The first queued issue with this identity hash, or the end.
    Queue::iterator _find (std::uint64_t identityHash);
    void _postChangeMessage (bool showPopup);
    void _post (const char* identifier);

    Queue mIssueQueue;
    Queue::iterator mActiveIssue;
    juce::CriticalSection mQueueLock;
};
