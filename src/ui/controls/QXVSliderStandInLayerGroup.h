#pragma once

#include "QXVKnobLayerGroupBase.h"

// Stands in for a linear slider's layer group until the slider looks exist: it drags the knob the
// slider's way and gives the container the slider's size, and paints nothing.
class QXVSliderStandInLayerGroup : public QXVKnobLayerGroupBase
{
public:
    QXVSliderStandInLayerGroup (int dragType, int containerWidth, int containerHeight);
    ~QXVSliderStandInLayerGroup() override = default;

    void repaintAnimatedLayers() override {}
    void repaintAllLayers() override {}

    int getDragType() const override { return mDragType; }
    juce::Rectangle<int> getKnobContainerSize() const override { return mContainerSize; }
    juce::Rectangle<int> getParameterKnobBounds() const override { return mContainerSize; }
    juce::Rectangle<int> getModSliderBounds() const override { return {}; }
    juce::Rectangle<int> getModDropdownBounds() const override { return {}; }

private:
    const int mDragType;
    const juce::Rectangle<int> mContainerSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderStandInLayerGroup)
};
