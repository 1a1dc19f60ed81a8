#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The transparent component that paints a knob: a stack of full-size layers that ignore the mouse,
// so every click reaches the knob underneath. It also answers the container's geometry questions
// for its style. Message thread only.
class QXVKnobLayerGroupBase : public juce::Component
{
public:
    // Horizontal placement of the container's name label.
    enum LabelLayout
    {
        centredInContainer = 0,
        centredOnKnob = 1
    };

    QXVKnobLayerGroupBase();
    ~QXVKnobLayerGroupBase() override = default;

    // Repaints only the layers that follow modulation or metering.
    virtual void repaintAnimatedLayers() = 0;
    virtual void repaintAllLayers() = 0;

    // The juce::Slider::SliderStyle the knob is dragged with.
    virtual int getDragType() const;
    // The container's fixed size (its width and height are used).
    virtual juce::Rectangle<int> getKnobContainerSize() const = 0;
    // The knob inside the container; a width of 0 leaves the knob's size alone.
    virtual juce::Rectangle<int> getParameterKnobBounds() const = 0;
    virtual juce::Rectangle<int> getModSliderBounds() const = 0;
    virtual juce::Rectangle<int> getModDropdownBounds() const = 0;
    virtual juce::Colour getLabelColorDark() const;
    virtual juce::Colour getLabelColorLight() const;
    virtual bool hasFixedSize() const;
    // The container caches itself as an image while the knob is still.
    virtual bool shouldBufferToImage() const;
    virtual bool hasLabel() const;
    // Label width as a fraction of the container's width.
    virtual float getLabelWidth() const;
    // Label top; 0 places the label near the container's bottom.
    virtual int getLabelY() const;
    virtual juce::Font getLabelFont() const;
    // juce::Justification flags.
    virtual int getLabelJustification() const;
    virtual LabelLayout getLabelLayout() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVKnobLayerGroupBase)
};
