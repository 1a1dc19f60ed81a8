/*
 * A notification bell built on the animated top-bar button. It spins while an update download job
 * is active in the thread pools. A press closes the mod matrix and opens the issue popup.
 * Otherwise it draws a red dot when the issue manager holds queued issues. Queue and popup
 * messages only trigger a repaint, so the dot is re-evaluated on the next paint rather than
 * stored.
 */
#include "QXVTopBarNotificationButton.h"

#include "frame/QXVMessage.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVDownloadUpdateJob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVTopBarNotificationButton::QXVTopBarNotificationButton (QXVProcessorInterface* processorInterface)
    : QXVTopBarAnimatedButton (processorInterface), QXVMessageListener (processorInterface)
{
    listenToMessage ("ACTIONABLE_ISSUE_QUEUE_CHANGED");
    listenToMessage ("SHOW_ACTIONABLE_ISSUE_POPUP");
    listenToMessage ("HIDE_ACTIONABLE_ISSUE_POPUP");
}

QXVTopBarNotificationButton::~QXVTopBarNotificationButton() = default;

bool QXVTopBarNotificationButton::hasActiveJobs()
{
    auto* pools = getProcessorInterface()->getThreadPoolManagerInterface();
    // Without a thread pool manager there is never any work, so the button never spins.
    return pools != nullptr && pools->anyActiveJobsMatchingType<QXVDownloadUpdateJob>();
}

void QXVTopBarNotificationButton::mouseDown (const juce::MouseEvent& e)
{
    QXVButton::mouseDown (e);
    auto* bus = getProcessorInterface()->getMessageManagerInterface();
    // The mod matrix is closed before the popup is asked for, in that posting order.
    bus->postMessage ("CLOSE_MOD_MATRIX");
    bus->postMessage ("SHOW_ACTIONABLE_ISSUE_POPUP");
}

juce::Rectangle<float> QXVTopBarNotificationButton::getBadgeBounds() const
{
    // Integer halving comes first: on a 25 x 24 button the corner is (16, 2), because 25 / 2 gives
    // 12.
    return { (float) (getWidth() / 2 + 4), (float) (getHeight() / 2 - 10), 6.0f, 6.0f };
}

void QXVTopBarNotificationButton::paintOverChildren (juce::Graphics& g)
{
    // The dot is hidden while the spinner shows, because the face it marks is not drawn.
    if (mShowingSpinner)
        return;
    auto* issues = getProcessorInterface()->getActionableIssueManager();
    if (issues == nullptr || ! issues->hasIssuesInQueue())
        return;
    g.setColour (QXVInterfaceDefines::Colors::RED_100);
    g.fillEllipse (getBadgeBounds());
}

void QXVTopBarNotificationButton::messageReceived (const QXVMessage*)
{
    // Only the three queue and popup messages are subscribed.
    repaint();
}
