#pragma once

#include "QXVNewShadows.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A shadow that sits directly behind its target in the target's parent, larger than the target by
// a margin on every side, and follows the target's bounds, parent and visibility.
class QXVComponentShadow : public juce::Component,
                           public juce::ComponentListener,
                           public QXVProcessorAccess
{
public:
    explicit QXVComponentShadow (QXVProcessorInterface* processorInterface);
    ~QXVComponentShadow() override;

    // The target must outlive the shadow.
    void attachToComponent (juce::Component* target);

    void setShadowVisible (bool visible, bool hideWhenDisabled)
    {
        if (visible != mShadowVisible || hideWhenDisabled != mHideWhenDisabled)
        {
            mShadowVisible = visible;
            mHideWhenDisabled = hideWhenDisabled;
            repaint();
        }
    }

    void setShadowMode (QXVNewShadows::QXVNewShadowsMode mode)
    {
        if (mode != mShadowMode)
        {
            mShadowMode = mode;
            repaint();
        }
    }

    // Draws this outline (in the target's coordinates) instead of the target's bounds.
    void setCustomPath (const juce::Path& path)
    {
        mUseCustomPath = true;
        if (path != mCustomPath)
        {
            mCustomPath = path;
            mShadows->mCacheValid = false;
        }
    }

    bool isShadowVisible() const noexcept { return mShadowVisible; }
    QXVNewShadows::QXVNewShadowsMode getShadowMode() const noexcept { return mShadowMode; }
    int getMargin() const noexcept { return mMargin; }
    juce::Component* getTarget() const noexcept { return mTarget; }
    QXVNewShadows& getRenderer() noexcept { return *mShadows; }

    void paint (juce::Graphics& g) override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentEnablementChanged (juce::Component& component) override;

private:
    juce::Component* mTarget = nullptr;
    std::unique_ptr<QXVNewShadows> mShadows = std::make_unique<QXVNewShadows>();
    juce::Path mCustomPath;
    bool mUseCustomPath = false;
    bool mShadowVisible = false;
    bool mHideWhenDisabled = false;
    int mMargin = 20;
    QXVNewShadows::QXVNewShadowsMode mShadowMode = 10;

    JUCE_DECLARE_NON_COPYABLE (QXVComponentShadow)
};
