#pragma once

#include "QXVActionableIssuePanel.h"

// The card's small navigator: "position/count" of the active notification between a previous and a
// next arrow, shown only while two or more notifications are queued. The arrows step through the
// queue and wrap around at either end. It keeps no state: the queue is read at every paint.
class QXVActionableIssueView::Panel::IssueNavigator : public QXVComponent
{
public:
    explicit IssueNavigator (QXVProcessorInterface* processorInterface);
    ~IssueNavigator() override;

    QXVButton& getPreviousButton() const noexcept { return *mPreviousButton; }
    QXVButton& getNextButton() const noexcept { return *mNextButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const QXVMessage*) override {}

private:
    std::unique_ptr<QXVButton> mPreviousButton;
    std::unique_ptr<QXVButton> mNextButton;

    QXVActionableIssueManagerInterface* _getQueue() const;

    JUCE_DECLARE_NON_COPYABLE (IssueNavigator)
};
