#pragma once

#include "ui/toolkit/QXVComponent.h"

#include <list>
#include <memory>

class QXVActionableIssueView;

// The single child of the editor window, always at the window's size at scale 1: the product's
// view behind, the floating panels (full-window overlays that dim the window and show a card)
// above it. This part knows nothing of the product.
class QXVMainViewBase : public QXVComponent
{
public:
    explicit QXVMainViewBase (QXVProcessorInterface* processorInterface);
    ~QXVMainViewBase() override;

    // Asks every floating panel to hide itself.
    void hideAllFloatingPanels();
    // Puts the floating panels back on top of everything added since, keeping their visibility.
    void bringFloatingPanelsToFront();

    QXVActionableIssueView* getActionableIssueView() const noexcept { return mActionableIssueView.get(); }

    void resized() override;
    void messageReceived (const QXVMessage*) override {}

protected:
    std::unique_ptr<QXVActionableIssueView> mActionableIssueView;
    // Every floating panel, in the order they were built; not owned.
    std::list<juce::Component*> mFloatingPanels;
};
