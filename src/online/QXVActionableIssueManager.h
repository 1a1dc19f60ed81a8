#pragma once

#include "QXVActionableIssueManagerInterface.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The notification queue. One recursive lock guards the queue and the active position. Its bus
// messages are posted in order once the outermost lock is released: on the message thread the bus
// delivers them at once while holding its own lock, and the listeners call straight back into the
// queue, so posting under the queue's lock would take the two locks in both orders.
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

    // Holds mQueueLock; the outermost one posts the messages collected meanwhile after releasing it.
    class ScopedQueueLock
    {
    public:
        explicit ScopedQueueLock (const QXVActionableIssueManager& owner);
        ~ScopedQueueLock();

    private:
        const QXVActionableIssueManager& mOwner;
        JUCE_DECLARE_NON_COPYABLE (ScopedQueueLock)
    };

    // The first queued issue with this identity hash, or the end.
    Queue::iterator _find (std::uint64_t identityHash);
    // Both only collect the message; called with the lock held.
    void _postChangeMessage (bool showPopup);
    void _post (const char* identifier);

    Queue mIssueQueue;
    Queue::iterator mActiveIssue;
    juce::CriticalSection mQueueLock;
    // Guarded by mQueueLock.
    mutable int mLockDepth = 0;
    mutable juce::StringArray mPendingMessages;
};
