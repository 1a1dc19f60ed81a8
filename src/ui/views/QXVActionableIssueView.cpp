#include "QXVActionableIssueView.h"
#include "frame/QXVProcessorInterface.h"

namespace
{
const juce::String ACTIONABLE_ISSUE_QUEUE_CHANGED { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
const juce::String SHOW_ACTIONABLE_ISSUE_POPUP { "SHOW_ACTIONABLE_ISSUE_POPUP" };
const juce::String HIDE_ACTIONABLE_ISSUE_POPUP { "HIDE_ACTIONABLE_ISSUE_POPUP" };
} // namespace

QXVActionableIssueView::QXVActionableIssueView (QXVProcessorInterface* processorInterface) : QXVFloatingPanelBase (processorInterface)
{
    setVisible (false);
    update();
    if (auto* queue = _getQueue(); queue != nullptr && queue->shouldShowOnEditorConstruction())
        setVisible (true);

    listenToMessage (ACTIONABLE_ISSUE_QUEUE_CHANGED);
    listenToMessage (SHOW_ACTIONABLE_ISSUE_POPUP);
    listenToMessage (HIDE_ACTIONABLE_ISSUE_POPUP);
}

QXVActionableIssueView::~QXVActionableIssueView() = default;

QXVActionableIssueManagerInterface* QXVActionableIssueView::_getQueue() const
{
    return mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;
}

void QXVActionableIssueView::update()
{
    auto* queue = _getQueue();
    mIssues = queue != nullptr ? queue->getAllIssues() : decltype (mIssues) {};
    if (queue == nullptr || queue->getActiveIssue() == nullptr)
        setVisible (false);
    repaint();
}

void QXVActionableIssueView::messageReceived (const QXVMessage* message)
{
    const auto& id = message->identifier;
    if (id == HIDE_ACTIONABLE_ISSUE_POPUP)
    {
        setVisible (false);
    }
    else if (id == SHOW_ACTIONABLE_ISSUE_POPUP)
    {
        update();
        setVisible (true);
    }
    else if (id == ACTIONABLE_ISSUE_QUEUE_CHANGED)
    {
        update();
    }
    else
    {
        QXVFloatingPanelBase::messageReceived (message);
    }
}

// No card of its own: the base draws only the dim layer.
void QXVActionableIssueView::paint (juce::Graphics& g) { paintFloatingPanelBase (g, false, false); }
