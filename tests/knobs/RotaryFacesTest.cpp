/*
 * Renders each rotary knob style at set values and checks single pixels at polar positions to show
 * that the value arc, the tick, the face's indicator, the brushed insert and the gear's notched
 * rim follow the value. Positions come from geometry read off the modulation rings layer and the
 * face layer of the knob's rotary layer group, then scaled into image pixels. Angles run clockwise
 * from 12 o'clock, and a value p sits at 1.25π + 1.5π·p, so the sweep runs from 7:30 at p = 0 to
 * 4:30 at p = 1. Further tests compare styles that should render alike, check that animation-only
 * repaints skip the face, and write a snapshot sheet of every style.
 */
#include "KnobFixture.h"
#include "KnobTestProcessor.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/controls/QXVRotaryGearKnob.h"
#include "ui/controls/QXVRotaryKnobLayerGroup.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Every style used here gets the rotary layer group, whose layers expose the geometry the checks
// read.
QXVRotaryKnobLayerGroup& rotaryGroup (QXVParameterKnob& knob)
{
    return *dynamic_cast<QXVRotaryKnobLayerGroup*> (knob.getLayerGroup());
}

// A point at a radius from a centre, the angle clockwise from 12 o'clock; in pixels of an image
// rendered at the scale.
juce::Point<int> polar (juce::Point<float> centre, float radius, float angle, float scale)
{
    // Sine for x and minus cosine for y put angle 0 straight up and turn clockwise, because screen
    // y grows downwards; for example angle π/2 at radius 10 from (55, 42) gives (65, 42).
    const auto p = centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
    // Scaled before conversion, and toInt truncates rather than rounds.
    return (p * scale).toInt();
}

const char* styleName (QXVParameterKnobStyle style)
{
    // Indexed by the style's integer value, so the order must follow the enum from MacroSmall to
    // DarkSteelMini.
    static const char* names[] = { "MacroSmall", "MacroLarge", "MacroMini", "Gear", "LightSteelMini", "DarkSteelMini" };
    return names[(int) style];
}
} // namespace

TEST (RotaryFaces, TrackAndTickFollowTheValueOnEveryStyle)
{
    KnobTestProcessor processor;
    constexpr float scale = 2.0f;
    // Walks every style by its integer value from MacroSmall to DarkSteelMini.
    for (int s = MacroSmall; s <= DarkSteelMini; ++s)
    {
        const auto style = (QXVParameterKnobStyle) s;
        SCOPED_TRACE (styleName (style));
        KnobFixture fixture (&processor, style);
        auto& knob = fixture.knob;
        auto& rings = *rotaryGroup (knob).mModulationRings;
        const auto c = rings.mArcCentre;
        // Angle 0 on the track's centre line, the point where p = 0.5 lands.
        const auto topOfTrack = polar (c, rings.mTrackRadius, 0.0f, scale);

        // 12 o'clock is half way: on the dark track below it, on the bright value arc above it.
        fixture.show (0.25);
        EXPECT_TRUE (pixelNear (renderComponent (knob, scale), topOfTrack.x, topOfTrack.y, Colors::MONO_400, 3));
        fixture.show (0.75);
        EXPECT_TRUE (pixelNear (renderComponent (knob, scale), topOfTrack.x, topOfTrack.y, Colors::MONO_200, 3));

        // The tick crosses the gap between the face's edge and the track: at 7:30 for the
        // minimum, at 4:30 for the maximum, and nowhere else.
        const auto tickRadius = (rings.mFaceDiameter / 2.0f + rings.mTrackRadius - rings.mTrackWidth / 2.0f) / 2.0f;
        // 1.25π is 225 degrees (7:30) and 2.75π wraps to 135 degrees (4:30), the two ends of the
        // sweep.
        const auto sevenThirty = polar (c, tickRadius, 1.25f * pi, scale);
        const auto fourThirty = polar (c, tickRadius, 2.75f * pi, scale);
        fixture.show (0.0);
        auto image = renderComponent (knob, scale);
        EXPECT_TRUE (pixelNear (image, sevenThirty.x, sevenThirty.y, Colors::MONO_200, 3));
        EXPECT_TRUE (pixelDiffers (image, fourThirty.x, fourThirty.y, Colors::MONO_200, 40));
        fixture.show (1.0);
        image = renderComponent (knob, scale);
        EXPECT_TRUE (pixelNear (image, fourThirty.x, fourThirty.y, Colors::MONO_200, 3));
        EXPECT_TRUE (pixelDiffers (image, sevenThirty.x, sevenThirty.y, Colors::MONO_200, 40));
    }
}

TEST (RotaryFaces, MacroMiniAndDarkSteelMiniDrawTheSameKnob)
{
    KnobTestProcessor processor;
    for (double value : { 0.0, 0.3, 1.0 })
    {
        // Fresh fixtures for each value, so nothing from an earlier render carries over.
        KnobFixture macroMini (&processor, MacroMini), darkSteel (&processor, DarkSteelMini), lightSteel (&processor, LightSteelMini);
        for (auto* f : { &macroMini, &darkSteel, &lightSteel })
            f->show (value);
        const auto dark = renderComponent (darkSteel.knob, 2.0f);
        // A tolerance of 0 demands pixel-identical images.
        EXPECT_EQ (countDifferingPixels (renderComponent (macroMini.knob, 2.0f), dark, 0), 0) << value;
        // The light cap differs from the dark one only inside the cap.
        const auto light = renderComponent (lightSteel.knob, 2.0f);
        // More than 300 pixels differ by over 16, so the light cap is not a near copy of the dark
        // one.
        EXPECT_GT (countDifferingPixels (light, dark, 16), 300) << value;
        // The same 20 by 20 pixel area of both images, where the light cap must read brighter.
        EXPECT_LT (meanBrightness (dark, { 36, 36, 20, 20 }), meanBrightness (light, { 36, 36, 20, 20 }));
    }
}

TEST (RotaryFaces, IndicatorAndBrushedInsertTurnWithTheValue)
{
    KnobTestProcessor processor;
    struct Case
    {
        QXVParameterKnobStyle style;
        float indicatorFrom, indicatorTo;
    };
    // The faces' indicator lines, radii from the centre.
    const Case cases[] = { { MacroSmall, 17.0f, 13.5f }, { MacroLarge, 27.0f, 21.5f }, { Gear, 10.0f, 6.0f }, { DarkSteelMini, 9.0f, 5.5f } };
    constexpr float scale = 2.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (styleName (c.style));
        KnobFixture fixture (&processor, c.style);
        auto& knob = fixture.knob;
        // Indicator and insert checks need the face layer's own angle and centre, so any other
        // face type stops the case.
        auto* face = dynamic_cast<QXVRotaryKnobFaceBase*> (rotaryGroup (knob).mKnobFace.get());
        ASSERT_NE (face, nullptr);
        const auto middle = (c.indicatorFrom + c.indicatorTo) / 2.0f;
        for (float p : { 0.0f, 0.5f, 1.0f })
        {
            fixture.show (p);
            const auto image = renderComponent (knob, scale);
            EXPECT_FLOAT_EQ (face->mValueProportion, p);
            // For p = 0.5 this is 2π, the indicator pointing straight up.
            EXPECT_FLOAT_EQ (face->mValueAngle, 1.25f * pi + 1.5f * pi * p);
            const auto on = polar (face->mKnobCentre, middle, face->mValueAngle, scale);
            // The same radius turned half a circle, where no indicator line should be.
            const auto off = polar (face->mKnobCentre, middle, face->mValueAngle + pi, scale);
            EXPECT_TRUE (pixelNear (image, on.x, on.y, Colors::MONO_200, 8)) << p;
            EXPECT_TRUE (pixelDiffers (image, off.x, off.y, Colors::MONO_200, 40)) << p;
        }

        // The brushed insert turns: the cap's pixels change between two values even away from the indicator.
        fixture.show (0.2);
        const auto a = renderComponent (knob, 1.0f);
        fixture.show (0.21);
        const auto b = renderComponent (knob, 1.0f);
        EXPECT_GT (countDifferingPixels (a, b, 6), 10);
    }
}

TEST (RotaryFaces, GearOutlineHasSixNotchesFromTwelveOClock)
{
    const juce::Point<float> centre (55.0f, 42.0f);
    const auto gear = QXVRotaryGearKnob::createGearOutline (centre);
    const auto box = gear.getBounds();
    // A 32 by 32 box at (39, 26) puts the outline's outermost points 16 units from the centre on
    // all four sides.
    EXPECT_NEAR (box.getX(), 39.0f, 1.0e-3f);
    EXPECT_NEAR (box.getY(), 26.0f, 1.0e-3f);
    EXPECT_NEAR (box.getWidth(), 32.0f, 1.0e-3f);
    EXPECT_NEAR (box.getHeight(), 32.0f, 1.0e-3f);
    // Twelve directions 30 degrees apart; even k, every 60 degrees from 12 o'clock, falls in a
    // notch.
    for (int k = 0; k < 12; ++k)
    {
        // Notches every 60 degrees cut about a pixel deep; between them the rim is whole.
        const auto angle = (float) k * pi / 6.0f;
        const bool notch = k % 2 == 0;
        // Only used to locate a failing direction in the message.
        const auto inNotch = polar (centre, 15.4f, angle, 1.0f);
        const auto exact = centre + juce::Point<float> (15.4f * std::sin (angle), -15.4f * std::cos (angle));
        // At radius 15.4 a notch direction lies outside the path and any other lies inside it.
        EXPECT_EQ (gear.contains (exact), ! notch) << k << " " << inNotch.toString();
        // Radius 14.5 is below every notch, so it is always inside.
        const auto inside = centre + juce::Point<float> (14.5f * std::sin (angle), -14.5f * std::cos (angle));
        EXPECT_TRUE (gear.contains (inside)) << k;
    }
}

TEST (RotaryFaces, GearTurnsWithTheValue)
{
    KnobTestProcessor processor;
    KnobFixture fixture (&processor, Gear);
    auto& knob = fixture.knob;
    constexpr float scale = 4.0f;
    // The same centre the gear outline test uses, taken here as where the gear knob draws its
    // gear.
    const juce::Point<float> c (55.0f, 42.0f);
    const auto render = [&] (double p)
    {
        fixture.show (p);
        return renderComponent (knob, scale);
    };
    // Pixels of the gear's rim band (radius 14.2 to 15.6) that differ between two renders.
    const auto rimChanges = [&] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                // Maps the image pixel back into component units before measuring its distance
                // from the centre.
                const auto r = juce::Point<float> ((float) x / scale, (float) y / scale).getDistanceFrom (c);
                if (r > 14.2f && r < 15.6f && colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 12)
                    ++count;
            }
        return count;
    };
    // A 30-degree turn (p = 1/9) moves every notch onto whole rim; a 60-degree turn (p = 2/9) brings
    // each notch onto the next one's place, so the rim band looks almost as before.
    const auto start = render (0.0);
    const auto halfStep = rimChanges (start, render (1.0 / 9.0));
    const auto fullStep = rimChanges (start, render (2.0 / 9.0));
    // A 30-degree turn must change well over 200 rim pixels and more than three times as many as a
    // 60-degree turn.
    EXPECT_GT (halfStep, 200);
    EXPECT_GT (halfStep, 3 * fullStep);
}

TEST (RotaryFaces, SnapshotSheet)
{
    KnobTestProcessor processor;
    const juce::Colour background = Colors::MONO_800;
    constexpr int cellWidth = 180, cellHeight = 150, labelWidth = 110;
    const float values[] = { 0.0f, 0.5f, 1.0f };
    // 110 + 3·180 = 650 pixels wide and 20 + 6·150 = 920 high: a header row, then one row for each
    // of the six styles.
    juce::Image sheet (juce::Image::ARGB, labelWidth + 3 * cellWidth, 20 + 6 * cellHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    g.setColour (Colors::MONO_100);
    g.setFont (12.0f);
    for (int column = 0; column < 3; ++column)
        g.drawText ("p = " + juce::String (values[column], 1), labelWidth + column * cellWidth, 0, cellWidth, 20, juce::Justification::centred);

    for (int s = MacroSmall; s <= DarkSteelMini; ++s)
    {
        // Row y follows the style's integer value, so the rows appear in enum order.
        const auto y = 20 + s * cellHeight;
        g.setColour (Colors::MONO_100);
        g.drawText (juce::String (s) + " " + styleName ((QXVParameterKnobStyle) s), 4, y, labelWidth - 8, cellHeight, juce::Justification::centredLeft);
        for (int column = 0; column < 3; ++column)
        {
            KnobFixture fixture (&processor, (QXVParameterKnobStyle) s);
            fixture.show (values[column]);
            // Rendered at the default scale, unlike the pixel checks.
            const auto image = renderComponent (fixture.knob);
            // Centres each knob in its cell, and the next line centres it vertically.
            const auto x = labelWidth + column * cellWidth + (cellWidth - image.getWidth()) / 2;
            g.drawImageAt (image, x, y + (cellHeight - image.getHeight()) / 2);
        }
    }
    // Written out for inspection; the test only checks that the file exists.
    const auto file = writeSnapshot (sheet, "knobs-rotary");
    EXPECT_TRUE (file.existsAsFile());
}

TEST (RotaryFaces, AnimationRepaintsLeaveTheFaceAlone)
{
    KnobTestProcessor processor;
    KnobFixture fixture (&processor, MacroSmall);
    TestWindow window (fixture, fixture.getWidth(), fixture.getHeight());
    auto& group = rotaryGroup (fixture.knob);
    auto& face = *dynamic_cast<QXVRotaryKnobFaceBase*> (group.mKnobFace.get());
    auto& rings = *group.mModulationRings;
    // Every paint writes the value proportion: markers show which layers painted since the paints
    // asked for before were made.
    const auto repaintAndSee = [&] (const std::function<void()>& trigger)
    {
        EXPECT_TRUE (window.settlePaints());
        face.mValueProportion = rings.mValueProportion = -1.0f;
        trigger();
        // The rings are expected to paint after either trigger, so the wait ends on them first.
        waitUntil ([&] { return rings.mValueProportion >= 0.0f; }, eventWaitMilliseconds);
        // Leaves 50 ms more for a face paint that would follow before the markers are read.
        pumpMessages (50);
        return std::pair { face.mValueProportion >= 0.0f, rings.mValueProportion >= 0.0f };
    };
    // An animated repaint paints the rings but leaves the face alone; a full repaint paints both.
    EXPECT_EQ (repaintAndSee ([&] { group.repaintAnimatedLayers(); }), std::pair (false, true));
    EXPECT_EQ (repaintAndSee ([&] { group.repaintAllLayers(); }), std::pair (true, true));
}
