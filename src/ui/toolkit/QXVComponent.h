#pragma once

#include "QXVComponentShadow.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Base of every composite widget, view, display and panel: processor access, the message bus, a
// drop shadow that follows the component, a repaint tick locked to the display's vertical blank
// and throttled to the frame rate of the machine-wide settings, and a dimmed look while it or an
// ancestor is disabled.
class QXVComponent : public juce::Component,
                     public QXVProcessorAccess,
                     public QXVMessageListener
{
public:
    explicit QXVComponent (QXVProcessorInterface* processorInterface);
    ~QXVComponent() override;

    void setCallVBlankCallback (bool shouldCall);
    bool isCallingVBlankCallback() const noexcept { return mCallVBlankCallback; }

    // The frame tick: called by the vertical-blank attachment, and by tests. Runs
    // onVBlankCallback when more than the frame interval minus 2 ms has passed since its last run.
    void handleVBlank();

    // Where this component lies in the editor window: the position in the editor's unscaled
    // coordinates, the size times the editor's scale factor; empty outside an editor.
    juce::Rectangle<float> getBoundsRelativeToEditor() const;

    // The parameter menu's "View in Mod Matrix": a component that marks its own areas in the
    // modulation matrix (a knob container marks its knob apart) does so and returns true; for any
    // other the menu marks its bounds.
    virtual bool selectOwnAreasInModMatrix() { return false; }

    void enablementChanged() override;

    virtual void onVBlankCallback() {}

    // Visible, with every parent, in a window on the desktop. Asks the window system nothing, so a
    // frame tick may call it: juce::Component::isShowing asks X whether the window is minimised, a
    // round trip per call (and, with no window manager, an X error).
    bool isShownInWindow() const noexcept;

    // The clock of the frame tick, in milliseconds; the high-resolution counter unless replaced.
    using Clock = std::function<double()>;
    void setClock (Clock clock) { mClock = std::move (clock); }

    QXVComponentShadow* getShadow() const noexcept { return mShadow.get(); }
    juce::VBlankAttachment* getVBlankAttachment() const noexcept { return mVBlankAttachment.get(); }

protected:
    std::unique_ptr<QXVComponentShadow> mShadow;
    std::unique_ptr<juce::VBlankAttachment> mVBlankAttachment;
    bool mCallVBlankCallback = false;
    double mLastVBlankCallbackTime = 0.0;

private:
    Clock mClock;
    juce::uint8 mDisabledTransparency = 0;

    JUCE_DECLARE_NON_COPYABLE (QXVComponent)
};
