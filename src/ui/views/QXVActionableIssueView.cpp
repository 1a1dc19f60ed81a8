/*
 * Keeps one card per queued notification in step with the queue and shows the active one centred
 * over a dimmed layer. The constructor builds the fallback card, runs update once, shows the popup
 * only if the queue asks for that when the editor is built, then subscribes to three messages.
 * update adds cards for new issues, drops cards whose issue has left the queue unless their action
 * is still running, hides every issue card and reveals the active one or the fallback, then
 * re-places them all. Queue changes and show requests both go through update; updateSoon defers it
 * to the async updater.
 */
#include "QXVActionableIssueView.h"
#include "QXVActionableIssuePanel.h"
#include "frame/QXVMessage.h"
#include "frame/QXVProcessorInterface.h"

#include <vector>

namespace
{
const juce::String ACTIONABLE_ISSUE_QUEUE_CHANGED { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
const juce::String SHOW_ACTIONABLE_ISSUE_POPUP { "SHOW_ACTIONABLE_ISSUE_POPUP" };
const juce::String HIDE_ACTIONABLE_ISSUE_POPUP { "HIDE_ACTIONABLE_ISSUE_POPUP" };
} // namespace

QXVActionableIssueView::QXVActionableIssueView (QXVProcessorInterface* processorInterface) : QXVFloatingPanelBase (processorInterface)
{
    setVisible (false);
    // The fallback card carries no issue and lives outside mPanels, so update's add and remove
    // passes never touch it.
    mFallbackPanel = std::make_unique<Panel> (processorInterface, nullptr);
    addChildComponent (*mFallbackPanel);

    // Cards are built for whatever the queue already holds before the visibility check, so a popup
    // shown at construction has its active card ready.
    update();
    if (auto* queue = _getQueue(); queue != nullptr && queue->shouldShowOnEditorConstruction())
        setVisible (true);

    listenToMessage (ACTIONABLE_ISSUE_QUEUE_CHANGED);
    listenToMessage (SHOW_ACTIONABLE_ISSUE_POPUP);
    listenToMessage (HIDE_ACTIONABLE_ISSUE_POPUP);
}

QXVActionableIssueView::~QXVActionableIssueView()
{
    // Cancelled first so a queued updateSoon cannot reach update while the cards are being torn
    // down.
    cancelPendingUpdate();
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    removeChildComponent (mFallbackPanel.get());
    mFallbackPanel.reset();
    // Each card leaves the component tree before the array deletes it, walking from the last so
    // the indices below i stay valid.
    for (int i = mPanels.size(); --i >= 0;)
    {
        removeChildComponent (mPanels[i]);
        mPanels.remove (i);
    }
}

QXVActionableIssueManagerInterface* QXVActionableIssueView::_getQueue() const
{
    return mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;
}

QXVActionableIssueView::Panel* QXVActionableIssueView::findPanelFor (const QXVIssues::IssueBase* issue) const
{
    if (issue == nullptr)
        return nullptr;
    for (auto* panel : mPanels)
        if (panel->getIssue().get() == issue)
            return panel;
    return nullptr;
}

void QXVActionableIssueView::update()
{
    auto* queue = _getQueue();
    // With no queue the list is empty, and every issue card not mid-action counts as leaving
    // below.
    const auto issues = queue != nullptr ? queue->getAllIssues() : std::deque<QXVActionableIssueManagerInterface::IssuePtr> {};

    for (const auto& issue : issues)
    {
        // Null entries are skipped and a repeated pointer already has its card, so each issue gets
        // at most one card.
        if (issue == nullptr || findPanelFor (issue.get()) != nullptr)
            continue;
        auto* panel = mPanels.add (std::make_unique<Panel> (mProcessorInterface, issue));
        addChildComponent (panel);
    }

    // A card whose button action is still running stays until a later update: its button is on the
    // call stack.
    std::vector<Panel*> leaving;
    // Collected first and removed afterwards, because removing from mPanels while iterating it
    // would skip entries.
    for (auto* panel : mPanels)
        if (panel->getIssue() != nullptr && ! panel->isPerformingAction() && (queue == nullptr || ! queue->containsIssue (panel->getIssue())))
            leaving.push_back (panel);
    for (auto* panel : leaving)
    {
        removeChildComponent (panel);
        mPanels.removeObject (panel);
    }

    // Example: with queue [A, B] and A active, A's card shows and B's is hidden; the fallback
    // stays visible underneath, covered by A's card.
    const auto active = queue != nullptr ? queue->getActiveIssue() : nullptr;
    auto* shown = findPanelFor (active.get());
    for (auto* panel : mPanels)
        panel->setVisible (false);
    // The fallback card lies beneath the issue cards, which cover it; it is never hidden again.
    (shown != nullptr ? static_cast<juce::Component*> (shown) : mFallbackPanel.get())->setVisible (true);

    _grabFocusIfVisible();

    // An empty queue hides the popup here; a show request calls setVisible (true) after this
    // update, so it then displays the fallback card.
    if (active == nullptr)
        setVisible (false);

    // Called directly so new cards get their size and centre even when the view's own bounds did
    // not change.
    resized();
    repaint();
}

void QXVActionableIssueView::visibilityChanged() { _grabFocusIfVisible(); }

void QXVActionableIssueView::_grabFocusIfVisible()
{
    auto* queue = _getQueue();
    if (queue == nullptr)
        return;
    const auto active = queue->getActiveIssue();
    // Focus goes only to the active issue's card and only when it is on screen; the fallback card
    // never takes it here.
    if (auto* panel = findPanelFor (active.get()); panel != nullptr && panel->isShowing())
        panel->grabKeyboardFocus();
}

void QXVActionableIssueView::messageReceived (const QXVMessage* message)
{
    if (message == nullptr)
        return;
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
        // Any other message falls through to the floating-panel base.
        QXVFloatingPanelBase::messageReceived (message);
    }
}

// The view keeps no card bounds of its own, so the base draws only the dim layer; each card paints
// itself.
void QXVActionableIssueView::paint (juce::Graphics& g) { paintFloatingPanelBase (g, false, false); }

juce::Point<int> QXVActionableIssueView::_getCardSize (const Panel& panel) const
{
    if (panel.hasChangelogLayout())
        return { changelogCardWidth, getHeight() < tallViewMinimumHeight ? changelogCardHeightShort : changelogCardHeightTall };
    return { cardWidth, cardHeight };
}

void QXVActionableIssueView::resized()
{
    QXVFloatingPanelBase::resized();
    const juce::Point<int> centre { getWidth() / 2, getHeight() / 2 };
    // Every card is centred on the view's midpoint; visibility, not position, decides which one is
    // seen.
    const auto place = [&centre] (Panel& panel, juce::Point<int> size)
    {
        panel.setSize (size.x, size.y);
        panel.setCentrePosition (centre);
    };
    for (auto* panel : mPanels)
        place (*panel, _getCardSize (*panel));
    // The destructor resets the fallback before the issue cards are gone, so it can be null here.
    if (mFallbackPanel != nullptr)
        place (*mFallbackPanel, { cardWidth, cardHeight });
}
