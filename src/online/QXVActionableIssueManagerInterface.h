#pragma once

#include "QXVIssueBase.h"

#include <deque>
#include <memory>
#include <vector>

// The notification queue of one plug-in instance: every issue waiting for the user, in display
// order, and which one is active (the card the popup shows). Callable from any thread.
class QXVActionableIssueManagerInterface
{
public:
    using IssuePtr = std::shared_ptr<QXVIssues::IssueBase>;

    virtual ~QXVActionableIssueManagerInterface() = default;

    // Queues the issue unless a twin (equal identity text) is queued. showPopup lets it take the
    // focus and asks for the popup; postMessages announces the change on the bus.
    virtual void addActionableIssue (IssuePtr issue, bool showPopup, bool postMessages) = 0;
    // Removes the queued issue with the same identity; nothing when it is not queued.
    virtual void popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue) = 0;
    virtual void setActiveIssue (IssuePtr issue) = 0;
    // Steps the active issue one place, wrapping around at either end.
    virtual void incrementActiveIssue (bool backwards) = 0;
    virtual IssuePtr getActiveIssue() = 0;
    // True when this very object is queued.
    virtual bool containsIssue (IssuePtr issue) = 0;
    virtual bool hasIssuesInQueue() = 0;
    virtual std::deque<IssuePtr> getAllIssues() = 0;
    virtual int getNumIssues() = 0;
    // 1-based; 0 when the queue is empty.
    virtual int getActiveIssuePosition() = 0;
    virtual bool shouldShowOnEditorConstruction() = 0;
    // Questions make no sense without an editor to answer them in: drops every yes/no issue.
    virtual void editorDestroyed() = 0;
    virtual bool hasAnyUnskippableIssues() const = 0;

    // Every queued issue of kind T (or derived from it), front to back.
    template <typename T>
    std::vector<std::shared_ptr<const T>> getIssuesOfType()
    {
        std::vector<std::shared_ptr<const T>> found;
        for (const auto& issue : getAllIssues())
            if (auto typed = std::dynamic_pointer_cast<const T> (issue))
                found.push_back (std::move (typed));
        return found;
    }
};
