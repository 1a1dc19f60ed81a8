#include "SlidersTestProcessor.h"
#include "knobs/KnobTestProcessor.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVKnobContainerInterface.h"
#include "ui/controls/QXVParameterKnob.h"
#include "ui/controls/QXVSliderHorizontalMeterLargeTrack.h"
#include "ui/controls/QXVSliderLayerGroupBase.h"
#include "ui/controls/QXVSliderMeter.h"
#include "ui/controls/QXVSliderModulationLines.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines::Colors;

namespace
{
constexpr int outputGain = 1, dryWet = 2;

// A container that shows one modulator.
struct ShownModulator : QXVKnobContainerInterface
{
    int modulator = 0;
    int getShownModulatorIndex() const override { return modulator; }
};

std::unique_ptr<QXVParameterKnob> makeSlider (QXVProcessorInterface* processor, int style, int parameterIndex)
{
    auto knob = std::make_unique<QXVParameterKnob> (processor);
    auto* parameter = processor->getParameterManagerInterface()->getParameterForID (parameterIndex);
    knob->setRange (parameter->getCurrentMapping().start, parameter->getCurrentMapping().end, 0.0);
    knob->setKnobStyle ((QXVParameterKnobStyle) style);
    knob->connectToParameter (parameterIndex);
    return knob;
}

QXVSliderLayerGroupBase& groupOf (QXVParameterKnob& knob)
{
    return *dynamic_cast<QXVSliderLayerGroupBase*> (knob.getLayerGroup());
}

// The columns of a row that are within the tolerance of a colour.
juce::Range<int> columnsNear (const juce::Image& image, int y, juce::Colour colour, int tolerance)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// Modulation lines whose connection settings the test sets (the product's modulation model keeps
// all settings of a modulator under one property name, so they cannot differ there).
class LinesUnderTest : public QXVSliderModulationLines
{
public:
    using QXVSliderModulationLines::QXVSliderModulationLines;
    ConnectionSettings settings{ 0.0f, 0.0f, false, false };

protected:
    ConnectionSettings _readConnection (int) override { return settings; }
};
} // namespace

TEST (SliderModulationLines, ValueFillFollowsTheParameterAndUnboundDrawsNothing)
{
    SlidersTestProcessor processor;
    auto knob = makeSlider (&processor, 12, dryWet);
    auto& lines = *groupOf (*knob).mModulationLines;
    lines.setBounds (knob->getLocalBounds());

    struct Case
    {
        float value;
        int filledUpTo; // first column past the fill on the strip's middle row
    };
    for (const Case& c : { Case{ 0.0f, 0 }, Case{ 0.5f, 47 }, Case{ 1.0f, 93 } })
    {
        SCOPED_TRACE (c.value);
        knob->mParameter->setValue (c.value);
        knob->setValue (c.value, juce::dontSendNotification);
        const auto image = renderComponent (lines);
        const auto filled = columnsNear (image, 7, MONO_300, 12);
        EXPECT_NEAR (filled.getEnd(), c.filledUpTo, 1) << "the last column is partly covered";
        EXPECT_EQ (lines.mValueProportion, c.value);
    }

    QXVParameterKnob unbound (&processor);
    unbound.setKnobStyle (SliderHorizontalTiny);
    auto& unboundLines = *groupOf (unbound).mModulationLines;
    unboundLines.setBounds (unbound.getLocalBounds());
    EXPECT_TRUE (columnsNear (renderComponent (unboundLines), 7, MONO_300, 60).isEmpty());
}

TEST (SliderModulationLines, AmountBarsFromTheThumbInAFakeGraph)
{
    KnobTestProcessor processor;
    auto knob = makeSlider (&processor, 12, dryWet);
    ShownModulator container;
    knob->mContainer = &container;
    knob->mParameter->setValue (0.5f);
    knob->setValue (0.5, juce::dontSendNotification);

    // Style 12's settings: 3-px bars 2 px above the strip, clipped to the strip's columns.
    LinesUnderTest lines (knob.get());
    const auto& factoryLines = *groupOf (*knob).mModulationLines;
    lines.mTrackBounds = factoryLines.mTrackBounds;
    lines.mBarThickness = factoryLines.mBarThickness;
    lines.mBarCornerRadius = factoryLines.mBarCornerRadius;
    lines.mTrackCornerRadius = factoryLines.mTrackCornerRadius;
    lines.mClipToRectangle = factoryLines.mClipToRectangle;
    lines.mCentreBars = factoryLines.mCentreBars;
    lines.mValueFillColour = factoryLines.mValueFillColour;
    lines.setBounds (knob->getLocalBounds());
    auto* modulation = processor.getModulationManager();
    const auto other = modulation->getModulationColours (QXVModulationManager::OtherModulatorColour).first;
    const auto selected = modulation->getModulationColours (QXVModulationManager::CurrentModulatorColour).first;
    const auto bypassed = modulation->getModulationColours (QXVModulationManager::BypassedModulatorColour).first;

    // No connection in the graph: only the value fill.
    lines.settings = { -0.25f, 0.0f, false, false };
    EXPECT_TRUE (columnsNear (renderComponent (lines), 1, other, 12).isEmpty());

    // Modulator 0 of the parameter feeds input channel (offset + 0) of the effect node.
    const int channel = knob->mParameter->getParamInfo().modulationChannelOffset;
    processor.graph.connections.insert ({ -1, 0, SlidersTestProcessor::effectNode, channel });
    struct Case
    {
        const char* name;
        float amount;
        bool bipolar;
        juce::Range<int> columns; // on row 1, inside the bar lane 0..3 above the strip
    };
    const Case cases[] = {
        // From the thumb (46.5) 0.25 x 93 = 23.25 px to the left, and to the right for +0.25.
        { "unipolar -0.25", -0.25f, false, { 24, 46 } },
        { "unipolar +0.25", 0.25f, false, { 47, 69 } },
        // Bipolar: 2 x 0.25 x 93 = 46.5 px centred on the thumb.
        { "bipolar 0.25", 0.25f, true, { 24, 69 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lines.settings = { c.amount, 0.0f, false, c.bipolar };
        const auto image = renderComponent (lines);
        const auto bar = columnsNear (image, 1, other, 12);
        EXPECT_NEAR (bar.getStart(), c.columns.getStart(), 1);
        EXPECT_NEAR (bar.getEnd(), c.columns.getEnd(), 1);
        EXPECT_TRUE (columnsNear (image, 4, other, 12).isEmpty()) << "3 px high, above the strip";
    }

    // A bypassed connection has no length; the current modulator draws in the selected pair.
    lines.settings = { 0.25f, 0.0f, true, false };
    EXPECT_TRUE (columnsNear (renderComponent (lines), 1, bypassed, 12).isEmpty());
    modulation->getModulationHighlightState()->setSelectedModulator (0);
    lines.settings = { 0.25f, 0.0f, false, false };
    EXPECT_NEAR (columnsNear (renderComponent (lines), 1, selected, 12).getLength(), 22, 1);

    // A depth-modulated connection: the envelope (depth colour) runs from the thumb to the end of the
    // range bar at (0.25 + 0.5 + 0.25) x 93, and the amount bar is drawn inside it.
    processor.graph.connectedDestinations.insert ({ SlidersTestProcessor::effectNode, channel });
    lines.settings = { 0.25f, 0.25f, false, false };
    const auto depthColour = modulation->getModulationColours (QXVModulationManager::CurrentModulatorColour).second;
    const auto envelope = renderComponent (lines);
    EXPECT_FALSE (columnsNear (envelope, 1, depthColour, 12).isEmpty());
    EXPECT_NEAR (columnsNear (envelope, 1, depthColour, 12).getEnd(), 93, 2);
    EXPECT_NEAR (columnsNear (envelope, 1, selected, 12).getStart(), 47, 1);
}

TEST (SliderMeter, FloorFollowsTheMappingAndNoRangeDrawsNoBars)
{
    SlidersTestProcessor processor;
    auto knob = makeSlider (&processor, 10, outputGain);
    auto& track = dynamic_cast<QXVSliderHorizontalMeterLargeTrack&> (*groupOf (*knob).mTrack);
    auto& meter = track.mMeter;
    EXPECT_TRUE (meter.mIsHorizontal);
    EXPECT_EQ (meter.mBallistics.mNode, nullptr);
    TestWindow window (*knob, 200, 40, MONO_900);

    meter.onVBlankCallback();
    EXPECT_EQ (meter.mBallistics.mNode, &processor.node());
    EXPECT_EQ (meter.mBallistics.mFloorDb, -72.0f) << "-60 to 12 dB gives a floor 72 dB down";
    EXPECT_EQ (meter.mBallistics.mCeilingDb, 0.0f);
    EXPECT_EQ (meter.mBallistics.mLeftKeys, juce::StringArray ("OUTPUT_AMP_LEFT"));

    // Left at -36 dB on a 72 dB range lights half the bar; a clip on the right adds the red strip.
    processor.publishOutput (0.0f, 0.0f);
    meter.mBallistics.mFastLevelDb[0] = -36.0f;
    meter.mBallistics.mSlowLevelDb[0] = -36.0f;
    meter.mBallistics.mFastLevelDb[1] = -72.0f;
    meter.mBallistics.mSlowLevelDb[1] = -72.0f;
    meter.mBallistics.mClipFlash[1] = 1.0f;
    const auto image = renderComponent (meter);
    EXPECT_EQ (columnsNear (image, 11, PURPS_200, 8), juce::Range<int> (2, 78)) << "2 + 0.5 x 152";
    EXPECT_EQ (columnsNear (image, 18, RED_100, 8), juce::Range<int> (152, 154)) << "the 2-px clip strip at the end";

    // Hidden: the meter keeps its binding and starts from the floor.
    knob->setVisible (false);
    meter.onVBlankCallback();
    EXPECT_EQ (meter.mBallistics.mFastLevelDb[0], -72.0f);
    EXPECT_EQ (meter.mBallistics.mNode, &processor.node());
    knob->setVisible (true);

    // A mapping whose start is not below its end leaves no range: no bars, no division by zero.
    meter.setRangeFromMapping (12.0f, 12.0f);
    EXPECT_EQ (meter.mBallistics.mFloorDb, 0.0f);
    meter.mBallistics.mClipFlash[0] = 0.0f;
    meter.mBallistics.mClipFlash[1] = 0.0f;
    processor.publishOutput (0.5f, 0.5f);
    for (int i = 0; i < 4; ++i)
        meter.onVBlankCallback();
    const auto empty = renderComponent (meter);
    EXPECT_TRUE (columnsNear (empty, 11, PURPS_200, 40).isEmpty());
    meter.setRangeFromMapping (20.0f, 10.0f);
    EXPECT_EQ (meter.mBallistics.mFloorDb, 0.0f);
    EXPECT_TRUE (columnsNear (renderComponent (meter), 11, PURPS_200, 40).isEmpty());
}
