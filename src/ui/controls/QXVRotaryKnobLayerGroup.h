#pragma once

#include "QXVKnobLayerBase.h"
#include "QXVKnobLayerGroupBase.h"
#include "QXVRotaryModulationRings.h"

#include <memory>

// What every rotary look shares: a face at the bottom and the modulation rings on top, both the
// group's full size; the rings are the animated layer. The concrete groups give the geometry.
class QXVRotaryKnobLayerGroup : public QXVKnobLayerGroupBase
{
public:
    struct Geometry
    {
        juce::Rectangle<int> containerSize;
        juce::Rectangle<int> knobBounds;
        juce::Rectangle<int> modSliderBounds;
        juce::Rectangle<int> modDropdownBounds;
        float labelWidth = 0.8f;
    };

    explicit QXVRotaryKnobLayerGroup (const Geometry& geometry) : mGeometry (geometry) {}
    ~QXVRotaryKnobLayerGroup() override;

    void resized() override;
    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;

    juce::Rectangle<int> getKnobContainerSize() const override { return mGeometry.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() const override { return mGeometry.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() const override { return mGeometry.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() const override { return mGeometry.modDropdownBounds; }
    float getLabelWidth() const override { return mGeometry.labelWidth; }

    std::unique_ptr<QXVKnobLayerBase> mKnobFace;
    std::unique_ptr<QXVRotaryModulationRings> mModulationRings;

private:
    const Geometry mGeometry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryKnobLayerGroup)
};
