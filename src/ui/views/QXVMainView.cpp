/*
 * Hosts one replaceable effect view, kept at child index 0 so it sits behind the floating panels,
 * and sized to fill the view.
 */
#include "QXVMainView.h"

QXVMainView::QXVMainView (QXVProcessorInterface* processorInterface) : QXVMainViewBase (processorInterface) {}

QXVMainView::~QXVMainView() { mEffectView.reset(); }

void QXVMainView::setEffectView (std::unique_ptr<QXVComponent> effectView)
{
    // The old view is detached before the unique_ptr deletes it, so no dangling child is left
    // behind.
    if (mEffectView != nullptr)
        removeChildComponent (mEffectView.get());
    mEffectView = std::move (effectView);
    if (mEffectView == nullptr)
        return;
    // Index 0 places it under the floating panels without reordering them.
    addAndMakeVisible (*mEffectView, 0);
    mEffectView->setBounds (getLocalBounds());
}

void QXVMainView::resized()
{
    QXVMainViewBase::resized();
    if (mEffectView != nullptr)
        mEffectView->setBounds (getLocalBounds());
}
