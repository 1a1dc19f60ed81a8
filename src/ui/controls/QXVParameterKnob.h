#pragma once

#include "QXVKnobLayerGroupBase.h"
#include "QXVParameterKnobStyle.h"
#include "ui/toolkit/QXVParameterControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QXVKnobContainerInterface;

// The draggable part of every knob and parameter slider: a juce::Slider bound to one parameter that
// paints nothing itself. Its layer group, chosen by the knob style, covers it and paints it.
class QXVParameterKnob : public juce::Slider,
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

    void updateFromParameter (float normalisedValue, float mappedValue) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    std::unique_ptr<QXVKnobLayerGroupBase> mLayerGroup;
    // The container holding the knob (not owned); null outside one.
    QXVKnobContainerInterface* mContainer = nullptr;

private:
    void _fitToLayerGroup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVParameterKnob)
};
