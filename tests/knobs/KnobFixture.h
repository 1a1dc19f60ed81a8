#pragma once

#include "ui/controls/QXVKnobContainerInterface.h"
#include "ui/controls/QXVParameterKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// Holds a knob set up the way the knob container sets it up (0..1 range, the 270-degree arc from
// 7:30 to 4:30, no text box), and says which modulator its depth slider would show.
class KnobFixture : public juce::Component,
                    public QXVKnobContainerInterface
{
public:
    explicit KnobFixture (QXVProcessorInterface* processorInterface, QXVParameterKnobStyle style = Gear) : knob (processorInterface)
    {
        knob.mContainer = this;
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        addAndMakeVisible (knob);
        knob.setKnobStyle (style);
        setSize (knob.getWidth(), knob.getHeight());
    }

    int getShownModulatorIndex() const override { return shownModulator; }

    int shownModulator = -1;
    QXVParameterKnob knob;
};
} // namespace orbitone::test
