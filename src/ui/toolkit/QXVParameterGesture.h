#pragma once

#include "frame/QXVMessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QXVParameter;
class QXVProcessorInterface;

// The one owner of a control's mouse drag and of the host change gestures that drag holds open, one
// on each parameter it moves. Every begin the host hears gets its end: at the release, or as soon as
// the drag loses its control, whichever comes first. A drag loses its control when the control (or
// anything holding it) is destroyed, hidden, disabled or taken out of its window, when it moves
// under the pointer (the window resized or rescaled), when the press holding it is lost or no
// button holds it any more (its release went to no window of ours), when a preset or sub-preset
// load takes the value away, or when the control is bound elsewhere. From then until that press is
// released the drag is over: the control writes nothing more, and onTakenAway lets it show the
// parameter's value again. Message thread only.
class QXVParameterGesture : private juce::ComponentListener,
                            private juce::Timer,
                            private QXVMessageListener
{
public:
    explicit QXVParameterGesture (QXVProcessorInterface* processorInterface);
    ~QXVParameterGesture() override;

    // A drag of the component starts. Calls nest within one press (a double-click's return to the
    // default runs inside the press's own drag): the drag lasts until as many ends.
    void startDrag (juce::Component& heldComponent);
    // Opens the host gesture on the parameter, once per parameter and drag; nothing outside a drag
    // or after it was taken away.
    void beginGesture (QXVParameter& parameter);
    // A drag ends; the outermost end closes its gestures.
    void endDrag();
    // Ends the drag now, as when its control went.
    void takeAway();

    // Looks whether the drag still holds its control (and asks the window system whether a button
    // still holds the press), and ends it when not: called before a drag event writes. False once
    // a drag was taken away, until its press is released; true outside drags.
    bool stillHeld();

    bool isDragging() const noexcept { return mDepth > 0 && ! mTakenAway; }
    bool isGestureOpen() const noexcept { return ! mParameters.isEmpty(); }
    bool wasTakenAway() const noexcept { return mTakenAway; }

    // Called when something took the drag away while the control lives on.
    std::function<void()> onTakenAway;

    // How often a held drag looks for a press lost without a release reaching the control.
    static constexpr int CHECK_INTERVAL_MS = 100;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { _check (false); }
    void componentVisibilityChanged (juce::Component&) override { _check (false); }
    void componentEnablementChanged (juce::Component&) override { _check (false); }
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override { _check (true); }
    void messageReceived (const QXVMessage* message) override;

    // Where the held component lies in its window (transforms included), and whether it shows there.
    static juce::Rectangle<float> _areaInWindow (juce::Component& component);
    static bool _isShownInWindow (const juce::Component& component);
    bool _hasLostHold (bool askWindowSystem) const;
    void _check (bool askWindowSystem);
    void _takeAway (bool tellControl);
    void _endGesture();
    void _watch();
    void _unwatch();
    void _reset();

    juce::Component::SafePointer<juce::Component> mHeld;
    juce::Array<juce::Component::SafePointer<juce::Component>> mWatched;
    juce::Array<QXVParameter*> mParameters; // in the order their gestures began
    int mDepth = 0;
    bool mTakenAway = false;
    bool mWasShown = false;
    bool mWasEnabled = false;
    juce::Rectangle<float> mArea;
    int mSourceIndex = -1;
    juce::Time mPressTime;
    bool mListening = false;
    QXVProcessorInterface* const mProcessor;

    JUCE_DECLARE_NON_COPYABLE (QXVParameterGesture)
};
