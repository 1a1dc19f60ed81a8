#pragma once

#include <memory>
#include <vector>

namespace QXVIssues { class IssueBase; }

class QXVActionableIssueManagerInterface
{
public:
    virtual ~QXVActionableIssueManagerInterface() = default;
    virtual bool addActionableIssue (std::shared_ptr<QXVIssues::IssueBase> issue, bool show, bool notify) = 0;
    virtual void popActionableIssue (std::shared_ptr<const QXVIssues::IssueBase> issue) = 0;
    virtual std::vector<std::shared_ptr<QXVIssues::IssueBase>> getAllIssues() = 0;
    virtual int getNumQueuedIssues() = 0;

    // The queued issues of kind T, front to back, from a copy of the queue taken under its lock.
    template <typename T>
    std::vector<std::shared_ptr<const T>> getIssuesOfType()
    {
        std::vector<std::shared_ptr<const T>> matching;
        for (const auto& issue : getAllIssues())
            if (auto typed = std::dynamic_pointer_cast<const T> (issue))
                matching.push_back (typed);
        return matching;
    }
};
