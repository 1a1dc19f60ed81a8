/*
 * Builds the actionable-issue view as the first floating panel and shows it at once when an
 * unskippable issue exists. Every floating panel is kept at full size and above children added
 * later. Hiding goes out as a bus message rather than direct calls.
 */
#include "QXVMainViewBase.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "ui/views/QXVActionableIssueView.h"

QXVMainViewBase::QXVMainViewBase (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    mActionableIssueView = std::make_unique<QXVActionableIssueView> (processorInterface);
    // Added hidden; it becomes visible here only for an unskippable issue.
    addChildComponent (*mActionableIssueView);
    // A notification the user cannot skip is shown as soon as the window opens.
    auto* issues = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;
    if (issues != nullptr && issues->hasAnyUnskippableIssues())
        mActionableIssueView->setVisible (true);

    mFloatingPanels.push_back (mActionableIssueView.get());
    bringFloatingPanelsToFront();
}

QXVMainViewBase::~QXVMainViewBase()
{
    // The list holds raw pointers into mActionableIssueView, so it is emptied before that view is
    // freed.
    mFloatingPanels.clear();
    mActionableIssueView.reset();
}

void QXVMainViewBase::hideAllFloatingPanels()
{
    // Without a processor or a message bus nothing is posted.
    if (auto* bus = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        bus->postMessage ("HIDE_ALL_FLOATING_PANELS", {}, {}, {}, {});
}

void QXVMainViewBase::bringFloatingPanelsToFront()
{
    for (auto* panel : mFloatingPanels)
    {
        const bool wasVisible = panel->isVisible();
        // Removing and re-adding moves the panel to the end of the child list, which is the top.
        // addChildComponent leaves it hidden, so the earlier visibility is restored. Later panels
        // in the list end up above earlier ones.
        removeChildComponent (panel);
        addChildComponent (panel);
        panel->setVisible (wasVisible);
    }
}

void QXVMainViewBase::resized()
{
    // Floating panels are full-window overlays, so each takes the whole bounds.
    for (auto* panel : mFloatingPanels)
        panel->setBounds (getLocalBounds());
}
