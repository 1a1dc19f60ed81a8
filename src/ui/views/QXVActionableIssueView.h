#pragma once

#include "online/QXVActionableIssueManagerInterface.h"
#include "ui/toolkit/QXVFloatingPanelBase.h"

#include <deque>

// The notification popup over the whole editor: dims the window while notifications wait for
// the user. Shown when the queue asks for it, hidden by its own message, by the message that
// hides every floating panel, and when the queue runs empty. Its cards come with their own view.
class QXVActionableIssueView : public QXVFloatingPanelBase
{
public:
    explicit QXVActionableIssueView (QXVProcessorInterface* processorInterface);
    ~QXVActionableIssueView() override;

    // Takes a fresh copy of the queue; hides the popup when nothing is queued.
    void update();

    const std::deque<QXVActionableIssueManagerInterface::IssuePtr>& getIssues() const noexcept { return mIssues; }

    void messageReceived (const QXVMessage* message) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    std::deque<QXVActionableIssueManagerInterface::IssuePtr> mIssues;

    QXVActionableIssueManagerInterface* _getQueue() const;
};
