/*
 * Keeps a shadow component in step with its target through component-listener callbacks.
 * attachToComponent subscribes and replays the moved, parent and visibility callbacks once, so the
 * shadow starts in place. Those callbacks put the shadow into the target's parent, directly behind
 * the target, grown by the margin on every side. paint draws the renderer's shadow for either the
 * target's rectangle or the custom path, shifted by the margin, and the shadow takes no mouse
 * clicks.
 */
#include "QXVComponentShadow.h"

QXVComponentShadow::QXVComponentShadow (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    setInterceptsMouseClicks (false, false);
}

QXVComponentShadow::~QXVComponentShadow()
{
    if (mTarget != nullptr)
        mTarget->removeComponentListener (this);
    // The shadow may still sit in a parent the target has left.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void QXVComponentShadow::attachToComponent (juce::Component* target)
{
    // Reattaching the same target does nothing; a null target only unsubscribes from the old one.
    if (target == mTarget)
        return;

    if (mTarget != nullptr)
        mTarget->removeComponentListener (this);
    mTarget = target;
    if (mTarget == nullptr)
        return;

    mTarget->addComponentListener (this);
    // Replaying the callbacks sets bounds, parent and visibility now, without waiting for the
    // target to change.
    componentMovedOrResized (*mTarget, false, false);
    componentParentHierarchyChanged (*mTarget);
    componentVisibilityChanged (*mTarget);
}

void QXVComponentShadow::paint (juce::Graphics& g)
{
    if (mTarget == nullptr)
        return;
    if (mHideWhenDisabled && ! mTarget->isEnabled())
        return;
    if (! mShadowVisible)
        return;

    juce::Graphics::ScopedSaveState state (g);
    if (mTarget->isTransformed())
        g.addTransform (mTarget->getTransform());

    mShadows->setShadowMode (mShadowMode);
    // The path is in the target's coordinates and the target's origin lies mMargin pixels into the
    // shadow, so the renderer shifts the path by the margin.
    mShadows->mPathOffsetX = mMargin;
    mShadows->mPathOffsetY = mMargin;

    juce::Path path;
    if (mUseCustomPath)
        path = mCustomPath;
    else
        path.addRectangle (0.0f, 0.0f, (float) mTarget->getWidth(), (float) mTarget->getHeight());

    mShadows->renderForPath (g, { 0, 0, getWidth(), getHeight() }, std::move (path));
}

void QXVComponentShadow::componentMovedOrResized (juce::Component& component, bool, bool)
{
    const auto bounds = component.getBounds();
    // With a margin of 20, a target at (100, 50) sized 80x30 gives a shadow at (80, 30) sized
    // 120x70; jmax keeps the sizes from going negative.
    setBounds (bounds.getX() - mMargin, bounds.getY() - mMargin, juce::jmax (0, bounds.getWidth() + 2 * mMargin),
               juce::jmax (0, bounds.getHeight() + 2 * mMargin));
}

void QXVComponentShadow::componentParentHierarchyChanged (juce::Component& component)
{
    if (auto* parent = component.getParentComponent())
    {
        // Adding only when the parent differs keeps repeated hierarchy changes from re-adding the
        // shadow; addChildComponent adds it hidden, and visibility is set below.
        if (getParentComponent() != parent)
            parent->addChildComponent (this);
        // Placing the shadow directly behind the target in the z-order keeps it from covering the
        // target.
        toBehind (&component);
    }
    // A target that left its parent takes its shadow's visibility with it, so no shadow is left
    // behind in the old parent.
    componentVisibilityChanged (component);
}

void QXVComponentShadow::componentVisibilityChanged (juce::Component& component)
{
    setVisible (component.isVisible() && component.getParentComponent() != nullptr);
}

// A repaint is needed because paint skips drawing for a disabled target when hide-when-disabled is
// set.
void QXVComponentShadow::componentEnablementChanged (juce::Component&) { repaint(); }
