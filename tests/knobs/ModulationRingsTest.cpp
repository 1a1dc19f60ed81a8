#include "KnobFixture.h"
#include "KnobTestProcessor.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVRotaryKnobLayerGroup.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
constexpr int parameterIndex = 2;
constexpr float scale = 4.0f;

// A gear knob bound to a parameter at p = 0.5, in a fixture that shows modulator 0, over the
// processor whose graph can be told to hold that modulator's connection.
struct ModulatedKnob
{
    ModulatedKnob()
    {
        auto& parameter = processor.parameter (parameterIndex);
        info = &parameter.getParamInfo();
        fixture.knob.connectToParameter (parameterIndex);
        setValue (0.5f);
        fixture.shownModulator = 0;
        channel = info->modulationChannelOffset + 0;
        baseline = render();
    }

    void setValue (float p)
    {
        processor.parameter (parameterIndex).setValue (p);
        fixture.show (p);
    }

    void connect() { processor.graph.connections.insert ({ -1, 0, info->nodeID, channel }); }
    QXVModulationManager& modulation() { return *processor.getModulationManager(); }
    void setProperty (QXVParamInfo::ModulatorPropertyType type, const juce::var& value)
    {
        processor.nodeTree (info->nodeID).setProperty (info->getModIdentifier (type, 0), value, nullptr);
    }

    juce::Image render() { return renderComponent (fixture.knob, scale); }
    QXVRotaryModulationRings& rings() { return *dynamic_cast<QXVRotaryKnobLayerGroup*> (fixture.knob.getLayerGroup())->mModulationRings; }

    // The pixel on a radius at the angle of a value proportion.
    juce::Point<int> at (float radius, float q)
    {
        const auto angle = 1.25f * juce::MathConstants<float>::pi + 1.5f * juce::MathConstants<float>::pi * q;
        const auto c = rings().mArcCentre;
        return ((c + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle))) * scale).toInt();
    }
    juce::Point<int> onRing (float q) { return at (23.5f, q); }

    KnobTestProcessor processor;
    KnobFixture fixture { &processor, Gear };
    const QXVParamInfo* info = nullptr;
    int channel = 0;
    juce::Image baseline;
};

// Each probe: a value proportion on the modulation ring and the colour expected there, or
// nothing (the pixel as drawn without modulation).
struct Probe
{
    float q;
    std::optional<juce::Colour> colour;
};

void checkProbes (ModulatedKnob& knob, const juce::Image& image, const std::vector<Probe>& probes)
{
    for (const auto& probe : probes)
    {
        const auto point = knob.onRing (probe.q);
        if (probe.colour)
            EXPECT_TRUE (pixelNear (image, point.x, point.y, *probe.colour, 6)) << "q " << probe.q;
        else
            EXPECT_EQ (image.getPixelAt (point.x, point.y), knob.baseline.getPixelAt (point.x, point.y)) << "q " << probe.q;
    }
}
} // namespace

TEST (ModulationRings, DrawsTheConnectionTheGraphHolds)
{
    // A modulator's settings share one node property in this product, so an amount of 0.25 also
    // reads as bypassed and bipolar: the doubled span around the value, in the bypassed grey.
    ModulatedKnob knob;
    knob.modulation().setModulationAmount (parameterIndex, 0, 0.25f);
    knob.modulation().getModulationHighlightState()->setSelectedModulator (0);
    checkProbes (knob, knob.render(), { { 0.3f, {} }, { 0.6f, {} } });

    knob.connect();
    checkProbes (knob, knob.render(),
                 { { 0.2f, {} }, { 0.27f, Colors::MONO_300 }, { 0.4f, Colors::MONO_300 }, { 0.6f, Colors::MONO_300 }, { 0.73f, Colors::MONO_300 },
                   { 0.8f, {} } });

    // Its depth modulated (a range of 0.25 as well, doubled): range arcs on both sides, out to the
    // ends of the sweep, in the bypassed depth colour.
    knob.processor.graph.connectedDestinations.insert ({ knob.info->nodeID, knob.channel });
    checkProbes (knob, knob.render(),
                 { { 0.6f, Colors::MONO_300 }, { 0.85f, Colors::MONO_400 }, { 0.15f, Colors::MONO_400 }, { 0.02f, Colors::MONO_400 },
                   { 0.98f, Colors::MONO_400 }, { -0.06f, {} }, { 1.06f, {} } });

    // Another modulator shown: its connection is not in the graph.
    knob.fixture.shownModulator = 1;
    checkProbes (knob, knob.render(), { { 0.6f, {} }, { 0.85f, {} } });
}

TEST (ModulationRings, ConnectionArcsAndColours)
{
    using State = QXVRotaryModulationRings::ConnectionState;
    const auto yellow = Colors::YELLOW_100, purple = Colors::PURPS_200, none = juce::Colours::transparentBlack;
    const auto tick = juce::Colour (QXVRotaryModulationRings::RANGE_TICK_COLOUR);
    const auto tickOnDepth = Colors::YELLOW_200.overlaidWith (tick), tickOnAmount = yellow.overlaidWith (tick);
    struct Case
    {
        const char* name;
        float value;
        State state;
        std::vector<std::pair<float, juce::Colour>> probes;
    };
    // State: amount, depth range, bipolar, bypassed, depth modulated, current modulator; modulator 0 is drawn.
    const Case cases[] = {
        { "unipolar 0.25 at 0.5 runs to 0.75", 0.5f, { 0.25f, 0, false, false, false, 0 }, { { 0.45f, none }, { 0.52f, yellow }, { 0.73f, yellow }, { 0.8f, none } } },
        { "bipolar spans the value plus and minus the amount", 0.5f, { 0.25f, 0, true, false, false, 0 },
          { { 0.2f, none }, { 0.27f, yellow }, { 0.4f, yellow }, { 0.73f, yellow }, { 0.8f, none } } },
        { "a negative amount runs backwards", 0.5f, { -0.25f, 0, false, false, false, 0 }, { { 0.2f, none }, { 0.3f, yellow }, { 0.48f, yellow }, { 0.6f, none } } },
        { "bypassed is grey whichever modulator is current", 0.5f, { 0.25f, 0, false, true, false, 0 }, { { 0.6f, Colors::MONO_300 } } },
        { "another modulator current", 0.5f, { 0.25f, 0, false, false, false, 1 }, { { 0.6f, purple } } },
        { "no modulator current", 0.5f, { 0.25f, 0, false, false, false, -1 }, { { 0.6f, purple } } },
        { "cut at the end of the sweep", 0.9f, { 0.25f, 0, false, false, false, 0 }, { { 0.98f, yellow }, { 1.06f, none } } },
        { "depth range beyond the amount, with ticks", 0.5f, { 0.25f, 0.1f, false, false, true, -1 },
          { { 0.6f, yellow }, { 0.8f, Colors::YELLOW_200 }, { 0.7535f, tickOnDepth }, { 0.9f, none }, { 0.45f, none } } },
        { "bipolar depth ranges on both sides", 0.5f, { 0.25f, 0.1f, true, false, true, 0 },
          { { 0.3f, yellow }, { 0.7f, yellow }, { 0.8f, Colors::YELLOW_200 }, { 0.2f, Colors::YELLOW_200 }, { 0.255f, tickOnAmount }, { 0.155f, tickOnDepth }, { 0.855f, tick }, { 0.1f, none }, { 0.9f, none } } },
        { "depth-modulated, another modulator current", 0.5f, { 0.25f, 0.1f, false, false, true, 1 }, { { 0.6f, purple }, { 0.8f, Colors::BLUE_300 } } },
        { "depth-modulated and bypassed", 0.5f, { 0.25f, 0.1f, false, true, true, 0 }, { { 0.6f, Colors::MONO_300 }, { 0.8f, Colors::MONO_400 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulatedKnob knob;
        knob.setValue (c.value);
        knob.render(); // takes the value and the ring radius
        auto& rings = knob.rings();
        EXPECT_FLOAT_EQ (rings.mModulationRadius, 23.5f);

        juce::Image image (juce::Image::ARGB, (int) ((float) knob.fixture.knob.getWidth() * scale), (int) ((float) knob.fixture.knob.getHeight() * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            rings.paintConnection (g, c.state, 0, knob.modulation());
        }
        for (auto [q, colour] : c.probes)
        {
            const auto point = knob.onRing (q);
            EXPECT_TRUE (pixelNear (image, point.x, point.y, colour, 6)) << "q " << q;
        }
    }
}

TEST (ModulationRings, ValueArcFollowsTheLiveValueAndTheTickTheKnob)
{
    ModulatedKnob knob;
    // The parameter (and so its live value) moved to 0.8 while the knob still shows 0.5, as while
    // the mouse holds it.
    knob.processor.parameter (parameterIndex).setValue (0.8f);
    knob.fixture.show (0.5);
    const auto image = knob.render();
    auto& rings = knob.rings();
    for (auto [q, colour] : { std::pair { 0.65f, Colors::MONO_200 }, std::pair { 0.9f, Colors::MONO_400 } })
    {
        const auto p = knob.at (rings.mTrackRadius, q);
        EXPECT_TRUE (pixelNear (image, p.x, p.y, colour, 3)) << q;
    }
    const auto tick = knob.at (rings.mFaceDiameter / 2.0f + 1.5f, 0.5f);
    EXPECT_TRUE (pixelNear (image, tick.x, tick.y, Colors::MONO_200, 3));
    const auto noTick = knob.at (rings.mFaceDiameter / 2.0f + 1.5f, 0.8f);
    EXPECT_TRUE (pixelDiffers (image, noTick.x, noTick.y, Colors::MONO_200, 40));
}

TEST (ModulationRings, KnobOutsideAContainerDrawsNoModulation)
{
    ModulatedKnob knob;
    knob.connect();
    knob.modulation().setModulationAmount (parameterIndex, 0, 0.25f);
    knob.fixture.knob.mContainer = nullptr;
    checkProbes (knob, knob.render(), { { 0.6f, {} } });
    EXPECT_EQ (knob.rings().getShownModulator(), -1);
}

TEST (ModulationRings, RepaintsOnHighlightChangesAndItsOwnBypassChanges)
{
    ModulatedKnob knob;
    TestWindow window (knob.fixture, knob.fixture.getWidth(), knob.fixture.getHeight());
    auto& rings = knob.rings();
    // Every paint writes the value proportion: a marker shows whether the layer painted since the
    // paints asked for before were made. A paint that is due is waited for; one that is not has half
    // a second to show that it does not come.
    const auto paintedAfter = [&] (const std::function<void()>& trigger, bool due)
    {
        EXPECT_TRUE (window.settlePaints());
        rings.mValueProportion = -1.0f;
        trigger();
        return waitUntil ([&] { return rings.mValueProportion >= 0.0f; }, due ? eventWaitMilliseconds : 500);
    };

    EXPECT_TRUE (paintedAfter ([&] { knob.modulation().getModulationHighlightState()->setSelectedModulator (2); }, true));
    EXPECT_TRUE (paintedAfter ([&] { knob.modulation().sendConnectionBypassChangedMessage (parameterIndex, 0); }, true));
    EXPECT_FALSE (paintedAfter ([&] { knob.modulation().sendConnectionBypassChangedMessage (parameterIndex, 1); }, false));
    EXPECT_FALSE (paintedAfter ([&] { knob.modulation().sendConnectionBypassChangedMessage (parameterIndex + 1, 0); }, false));
}
