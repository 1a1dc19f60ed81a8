#pragma once

#include "online/QXVActionableIssueManagerInterface.h"
#include "ui/toolkit/QXVFloatingPanelBase.h"

#include <memory>

// The notification popup over the whole editor. While visible it dims the window and shows, in its
// centre, the card of the queue's active notification; every queued notification has its own card,
// made when the popup first sees it and destroyed once it has left the queue. With no matching card
// the fallback card shows the product, its version and whether an update is downloading.
//
// Shown when the queue asks for it, hidden by its own message, by the message that hides every
// floating panel, by a card's close cross or the fallback's "Close", and when the queue runs empty.
// A click on the dimmed area is taken and ignored: it neither closes the popup nor reaches the
// editor beneath.
class QXVActionableIssueView : public QXVFloatingPanelBase,
                               private juce::AsyncUpdater
{
public:
    class Panel;

    explicit QXVActionableIssueView (QXVProcessorInterface* processorInterface);
    ~QXVActionableIssueView() override;

    // Brings the cards in line with the queue and shows the active one (or the fallback card).
    void update();

    // Card sizes: version cards with their changelog, and every other card.
    static constexpr int changelogCardWidth = 420;
    static constexpr int changelogCardHeightShort = 376;
    static constexpr int changelogCardHeightTall = 440;
    static constexpr int tallViewMinimumHeight = 433;
    static constexpr int cardWidth = 332;
    static constexpr int cardHeight = 340;

    const juce::OwnedArray<Panel>& getPanels() const noexcept { return mPanels; }
    Panel& getFallbackPanel() const noexcept { return *mFallbackPanel; }
    // The card of this very issue, or null.
    Panel* findPanelFor (const QXVIssues::IssueBase* issue) const;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const QXVMessage* message) override;

    // A card whose button removed its own issue asks for this: it is destroyed at the next update,
    // once the click that ran the action has returned.
    void updateSoon() { triggerAsyncUpdate(); }

private:
    juce::OwnedArray<Panel> mPanels;
    std::unique_ptr<Panel> mFallbackPanel;

    QXVActionableIssueManagerInterface* _getQueue() const;
    void _grabFocusIfVisible();
    juce::Point<int> _getCardSize (const Panel& panel) const;

    void handleAsyncUpdate() override { update(); }

    JUCE_DECLARE_NON_COPYABLE (QXVActionableIssueView)
};
