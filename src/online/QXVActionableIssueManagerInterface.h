#pragma once

#include <memory>

namespace QXVIssues { class IssueBase; }

class QXVActionableIssueManagerInterface
{
public:
    virtual ~QXVActionableIssueManagerInterface() = default;
    virtual bool addActionableIssue (std::shared_ptr<QXVIssues::IssueBase> issue, bool show, bool notify) = 0;
    virtual int getNumQueuedIssues() = 0;
};
