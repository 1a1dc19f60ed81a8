#pragma once

#include "QXVKnobLayerGroupBase.h"
#include "QXVParameterKnobStyle.h"
#include "ui/toolkit/QXVParameterControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QXVKnobContainerInterface;

// What the animated layers of a knob last showed: the parameter's value and its live value
// (modulation included).
struct QXVPaintableState
{
    float mValue = -1.0f;
    float mLiveValue = -1.0f;

    bool operator== (const QXVPaintableState& other) const noexcept { return mValue == other.mValue && mLiveValue == other.mLiveValue; }
    bool operator!= (const QXVPaintableState& other) const noexcept { return ! operator== (other); }
};

// The draggable part of every knob and parameter slider: a juce::Slider bound to one parameter,
// holding the current mapping's range in mapped units, that paints nothing itself. Its layer
// group, chosen by the knob style, covers it and paints it. Drags are wrapped in the parameter's
// change gestures; values the parameter reports while the mouse holds the knob are ignored, so
// automation cannot fight the hand. Message thread only.
class QXVParameterKnob : public juce::Slider,
                         public juce::Slider::Listener,
                         public QXVParameterControlBase
{
public:
    explicit QXVParameterKnob (QXVProcessorInterface* processorInterface);
    ~QXVParameterKnob() override;

    // Replaces the layer group with a new one of the style, takes the group's drag type and knob
    // size, and covers the knob with it. A value outside the styles keeps the current group (a knob
    // without one could be neither laid out nor painted) and is logged; returns whether it applied.
    bool setKnobStyle (QXVParameterKnobStyle style);

    QXVKnobLayerGroupBase* getLayerGroup() const noexcept { return mLayerGroup.get(); }

    // Frame tick while the parameter may be moving: repaints the animated layers when the value
    // or the live value changed since they were last painted. Needs a bound parameter.
    void repaintAnimatedComponents();

    void connectedParameterChanged() override;
    void updateParameterMapping() override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateDisplayedModulators() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // A right click belongs to the container's menu and never starts a drag.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void enablementChanged() override;

    QXVPaintableState mLastPaintedState;
    std::unique_ptr<QXVKnobLayerGroupBase> mLayerGroup;
    // The container holding the knob (not owned); null outside one.
    QXVKnobContainerInterface* mContainer = nullptr;

private:
    void _fitToLayerGroup();
    void _repaintAllLayers();
    bool _isHeldByMouse() const;

    bool mDisabledLook = false;
    bool mPopupPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVParameterKnob)
};
