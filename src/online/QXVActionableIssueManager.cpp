/*
 * Keeps the shared queue of issues waiting for the user and an iterator to the active one. Every
 * public method that touches the queue holds a ScopedQueueLock. Nested calls, such as
 * editorDestroyed calling popActionableIssue, only raise the lock depth, and their messages wait
 * for the outermost scope. Each queued issue gets a non-zero identity hash when it is queued. Twin
 * detection, lookups and re-finding the active position after a deque change all go through _find
 * on that hash.
 */
#include "QXVActionableIssueManager.h"

#include "QXVNoDiskAccess.h"
#include "QXVYesNo.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"

#include <algorithm>
#include <functional>

namespace
{
// Hashes the issue's unique text with std::hash, so equal text gives equal hashes, which is how
// twins are found.
std::uint64_t identityHashOf (const QXVIssues::IssueBase& issue)
{
    const auto hash = (std::uint64_t) std::hash<std::string>() (issue.getUniqueHashableString());
    // 0 marks an issue that was never queued, so no queued issue may carry it.
    return hash != 0 ? hash : 1;
}
} // namespace

QXVActionableIssueManager::QXVActionableIssueManager (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface), mActiveIssue (mIssueQueue.begin())
{
}

// The depth is raised only after entering, so it is only ever touched under the lock.
QXVActionableIssueManager::ScopedQueueLock::ScopedQueueLock (const QXVActionableIssueManager& owner) : mOwner (owner)
{
    mOwner.mQueueLock.enter();
    ++mOwner.mLockDepth;
}

QXVActionableIssueManager::ScopedQueueLock::~ScopedQueueLock()
{
    juce::StringArray messages;
    // Only the outermost scope (depth back to 0) takes the messages. It swaps them out under the
    // lock, which leaves the list empty for the next outermost scope.
    if (--mOwner.mLockDepth == 0)
        std::swap (messages, mOwner.mPendingMessages);
    mOwner.mQueueLock.exit();

    // The queue is built before the bus and may be asked to post while the bus is gone.
    auto* processor = mOwner.mProcessorInterface;
    if (auto* bus = processor != nullptr && ! messages.isEmpty() ? processor->getMessageManagerInterface() : nullptr)
        for (const auto& identifier : messages)
            bus->postMessage (identifier);
}

QXVActionableIssueManager::Queue::iterator QXVActionableIssueManager::_find (std::uint64_t identityHash)
{
    return std::find_if (mIssueQueue.begin(), mIssueQueue.end(),
                         [identityHash] (const IssuePtr& queued) { return queued->getIdentityHash() == identityHash; });
}

void QXVActionableIssueManager::addActionableIssue (IssuePtr issue, bool showPopup, bool postMessages)
{
    if (issue == nullptr)
        return;

    // Read before the pointer is moved into the queue, because issue is empty after the move.
    const bool unskippable = issue->isUnskippable();
    const ScopedQueueLock lock (*this);

    const auto hash = identityHashOf (*issue);
    if (_find (hash) != mIssueQueue.end())
    {
        // The twin keeps its place; the user is only shown the popup again when asked for.
        if (showPopup)
            _post ("SHOW_ACTIONABLE_ISSUE_POPUP");
        return;
    }

    issue->setIdentityHash (hash);

    const bool wasEmpty = mIssueQueue.empty();
    // The active issue's hash is taken before inserting, since a deque insert invalidates
    // mActiveIssue.
    const auto previousActiveHash = wasEmpty ? std::uint64_t { 0 } : (*mActiveIssue)->getIdentityHash();
    if (wasEmpty)
        mIssueQueue.push_back (std::move (issue));
    else
        mIssueQueue.insert (std::next (mActiveIssue), std::move (issue));

    auto activeHash = wasEmpty ? hash : previousActiveHash;

    // A skippable newcomer never takes the focus from an unskippable issue, and a missing support
    // folder keeps the focus against everything.
    if (showPopup && (unskippable || ! hasAnyUnskippableIssues()))
    {
        activeHash = hash;
        for (const auto& queued : mIssueQueue)
            if (dynamic_cast<const QXVIssues::NoDiskAccess*> (queued.get()) != nullptr)
            {
                // The first NoDiskAccess issue in queue order wins over the newcomer.
                activeHash = queued->getIdentityHash();
                break;
            }
    }

    // Inserting invalidated every position: find the active issue again.
    mActiveIssue = _find (activeHash);

    // With postMessages false the queue changes silently, and no popup is asked for even when
    // showPopup is set.
    if (postMessages)
        _postChangeMessage (showPopup);
}

void QXVActionableIssueManager::popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue)
{
    const ScopedQueueLock lock (*this);

    if (issue == nullptr || mIssueQueue.empty())
        return;

    const auto hash = issue->getIdentityHash();
    auto activeHash = (*mActiveIssue)->getIdentityHash();

    const auto found = _find (hash);
    if (found == mIssueQueue.end())
        return;

    if (found == mActiveIssue)
    {
        // Removing the active issue first moves the focus to the next one, wrapping to the front.
        // With a single issue the focus stays on itself, and the empty branch below resets it.
        incrementActiveIssue (false);
        activeHash = (*mActiveIssue)->getIdentityHash();
    }

    mIssueQueue.erase (found);

    if (mIssueQueue.empty())
    {
        mActiveIssue = mIssueQueue.begin();
    }
    else
    {
        // An unskippable issue left in the queue takes the focus back: the last one of them.
        const auto lastUnskippable = std::find_if (mIssueQueue.rbegin(), mIssueQueue.rend(),
                                                   [] (const IssuePtr& queued) { return queued->isUnskippable(); });
        // base() of a reverse iterator points one past its element, so std::prev gives that same
        // issue as a forward iterator. E.g. in [U1, A, U2, B] the focus goes to U2, whatever was
        // active before.
        mActiveIssue = lastUnskippable != mIssueQueue.rend() ? std::prev (lastUnskippable.base()) : _find (activeHash);
    }

    _postChangeMessage (false);
}

void QXVActionableIssueManager::setActiveIssue (IssuePtr issue)
{
    const ScopedQueueLock lock (*this);

    if (issue == nullptr)
        return;

    const auto found = _find (issue->getIdentityHash());
    if (found == mIssueQueue.end())
        return;

    mActiveIssue = found;
    _postChangeMessage (false);
}

void QXVActionableIssueManager::incrementActiveIssue (bool backwards)
{
    const ScopedQueueLock lock (*this);

    if (mIssueQueue.empty())
        return;

    if (backwards)
        mActiveIssue = mActiveIssue == mIssueQueue.begin() ? std::prev (mIssueQueue.end()) : std::prev (mActiveIssue);
    else if (++mActiveIssue == mIssueQueue.end())
        mActiveIssue = mIssueQueue.begin();

    _postChangeMessage (false);
}

QXVActionableIssueManager::IssuePtr QXVActionableIssueManager::getActiveIssue()
{
    const ScopedQueueLock lock (*this);
    return mIssueQueue.empty() ? IssuePtr() : *mActiveIssue;
}

bool QXVActionableIssueManager::containsIssue (IssuePtr issue)
{
    const ScopedQueueLock lock (*this);
    return std::find (mIssueQueue.begin(), mIssueQueue.end(), issue) != mIssueQueue.end();
}

bool QXVActionableIssueManager::hasIssuesInQueue()
{
    const ScopedQueueLock lock (*this);
    return ! mIssueQueue.empty();
}

std::deque<QXVActionableIssueManager::IssuePtr> QXVActionableIssueManager::getAllIssues()
{
    const ScopedQueueLock lock (*this);
    return mIssueQueue;
}

int QXVActionableIssueManager::getNumIssues()
{
    const ScopedQueueLock lock (*this);
    return (int) mIssueQueue.size();
}

int QXVActionableIssueManager::getActiveIssuePosition()
{
    const ScopedQueueLock lock (*this);
    // E.g. an active issue at index 2 reports 3.
    return mIssueQueue.empty() ? 0 : (int) std::distance (mIssueQueue.begin(), mActiveIssue) + 1;
}

bool QXVActionableIssueManager::shouldShowOnEditorConstruction()
{
    const ScopedQueueLock lock (*this);
    return std::any_of (mIssueQueue.begin(), mIssueQueue.end(), [] (const IssuePtr& queued) {
        return queued->shouldShowOnEditorConstruction() || queued->isUnskippable();
    });
}

void QXVActionableIssueManager::editorDestroyed()
{
    const ScopedQueueLock lock (*this);
    // getIssuesOfType copies the issues out before any pop, so erasing never disturbs this loop.
    // Each pop re-enters the recursive lock, and its messages are posted when this scope ends.
    for (const auto& question : getIssuesOfType<QXVIssues::YesNo>())
        popActionableIssue (question);
}

bool QXVActionableIssueManager::hasAnyUnskippableIssues() const
{
    const ScopedQueueLock lock (*this);
    return std::any_of (mIssueQueue.begin(), mIssueQueue.end(), [] (const IssuePtr& queued) { return queued->isUnskippable(); });
}

void QXVActionableIssueManager::_postChangeMessage (bool showPopup)
{
    _post ("ACTIONABLE_ISSUE_QUEUE_CHANGED");
    if (showPopup)
        _post ("SHOW_ACTIONABLE_ISSUE_POPUP");
}

// Messages collected here are posted by the outermost ScopedQueueLock, in the order they were
// added.
void QXVActionableIssueManager::_post (const char* identifier) { mPendingMessages.add (identifier); }
