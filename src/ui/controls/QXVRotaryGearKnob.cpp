/*
 * Draws the gear face around the centre 55, 42: a rim disc with its shadow, a brushed ring, a
 * six-notched gear turned by the value angle, and a brushed cap with the indicator. The
 * constructor builds the gear outline once. paint rotates a copy each time, so mGearPath itself
 * never changes.
 */
#include "QXVRotaryGearKnob.h"

#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

using namespace QXVInterfaceDefines;

QXVRotaryGearKnob::QXVRotaryGearKnob (QXVParameterKnob* knob)
    : QXVRotaryKnobFaceBase (knob, { 55.0f, 42.0f }, 42.0f), mGearPath (createGearOutline (mKnobCentre))
{
    _addShadow (mRimShadow, 0x73000000, 1, 4, 8);
    _addShadow (mGearShadow, 0xd9000000, 2, 2, 6);
}

juce::Path QXVRotaryGearKnob::createGearOutline (juce::Point<float> centre)
{
    // The notch circles' centres lie 1.07 beyond the rim, so each notch bites 2.145 - 1.07 = 1.075
    // into the disc.
    constexpr float discRadius = 16.0f, notchRadius = 2.145f, notchDistance = discRadius + 1.07f;
    constexpr int notchSteps = 12, rimSteps = 24;
    const auto pi = juce::MathConstants<float>::pi;
    // Half the angle a notch takes of the rim, seen from the disc's centre and from the notch's.
    const auto rimHalfAngle = std::acos ((discRadius * discRadius + notchDistance * notchDistance - notchRadius * notchRadius)
                                         / (2.0f * discRadius * notchDistance));
    // With these numbers the rim half angle is about 6.5 degrees and the notch half angle about 57
    // degrees, so each rim arc spans about 47 of the 60 degrees between notches.
    const auto notchHalfAngle = std::acos ((notchDistance * notchDistance + notchRadius * notchRadius - discRadius * discRadius)
                                           / (2.0f * notchDistance * notchRadius));
    // Angles clockwise from 12 o'clock, y growing downwards.
    const auto at = [] (juce::Point<float> origin, float radius, float angle)
    { return origin + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle)); };

    juce::Path outline;
    for (int k = 0; k < 6; ++k)
    {
        const auto notchAngle = (float) k * pi / 3.0f;
        const auto notchCentre = at ({}, notchDistance, notchAngle);
        for (int i = 0; i <= notchSteps; ++i)
        {
            // Adding pi turns the notch arc toward the disc centre. beta then falls by 2
            // notchHalfAngle in 12 steps, from the notch's counter-clockwise rim edge through its
            // deepest point to its clockwise edge; for k = 0 that is from about (-1.8, -15.9) to
            // (1.8, -15.9) off the centre.
            const auto beta = notchAngle + pi + notchHalfAngle - 2.0f * notchHalfAngle * (float) i / (float) notchSteps;
            const auto point = at (notchCentre, notchRadius, beta);
            // Only the very first point opens the subpath, so the whole gear is one closed path.
            if (k == 0 && i == 0)
                outline.startNewSubPath (point);
            else
                outline.lineTo (point);
        }
        const auto rimStart = notchAngle + rimHalfAngle, rimEnd = notchAngle + pi / 3.0f - rimHalfAngle;
        // Steps 1 to 23 leave out the arc's ends, which are the neighbouring notch edge points;
        // the last arc's gap back to the first point is closed by closeSubPath.
        for (int i = 1; i < rimSteps; ++i)
            outline.lineTo (at ({}, discRadius, rimStart + (rimEnd - rimStart) * (float) i / (float) rimSteps));
    }
    outline.closeSubPath();

    // Stretch the outline's box onto the 32 x 32 square around the centre.
    outline.applyTransform (outline.getTransformToScaleToFit (centre.x - 16.0f, centre.y - 16.0f, 32.0f, 32.0f, false));
    return outline;
}

void QXVRotaryGearKnob::paint (juce::Graphics& g)
{
    mFaceDiameter = 42.0f;
    const auto direction = _updateValueAndAngle();
    const auto cx = mKnobCentre.x, cy = mKnobCentre.y;

    const auto rim = _disc (mFaceDiameter);
    _renderShadow (g, mRimShadow, rim);
    _fillDiscVertical (g, mFaceDiameter, juce::Colour (0xff5a6475), juce::Colour (0xff444d59));

    _paintBrushedInsert (g, 20.0f,
                         { { 0.0, Colors::MONO_700 }, { 0.2, Colors::MONO_800 }, { 0.4, Colors::MONO_700 }, { 0.6, Colors::MONO_800 },
                           { 0.8, Colors::MONO_700 }, { 0.9, Colors::MONO_800 }, { 1.0, Colors::MONO_700 } },
                         0.0f, 1.0f - mValueProportion);

    auto gear = mGearPath;
    // The copy turns about the knob centre by the angle _updateValueAndAngle stored.
    gear.applyTransform (juce::AffineTransform::rotation (mValueAngle, cx, cy));
    _renderShadow (g, mGearShadow, gear);

    // Shifted copies leave a violet lower-right and a light upper-left edge around the gear.
    g.setColour (Colors::PURPS_200.withAlpha ((juce::uint8) 0xff));
    gear.applyTransform (juce::AffineTransform::translation (0.5f, 0.5f));
    g.fillPath (gear);
    g.setColour (Colors::MONO_100.withAlpha ((juce::uint8) 0xbf));
    gear.applyTransform (juce::AffineTransform::translation (-1.0f, -1.0f));
    g.fillPath (gear);
    // The net shift is zero again, so the gradient body covers both copies except their half-unit
    // outer edges.
    gear.applyTransform (juce::AffineTransform::translation (0.5f, 0.5f));
    // The gradient runs diagonally across the 32 x 32 box the gear outline fills.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6c788c), cx - 16.0f, cy - 16.0f, juce::Colour (0xff0b0c0e), cx + 16.0f, cy + 16.0f, false));
    g.fillPath (gear);

    // The cap, radius 13, sits inside the gear and has no margin.
    _paintBrushedInsert (g, 13.0f,
                         { { 0.0, Colors::MONO_600 }, { 0.2, Colors::MONO_800 }, { 0.4, Colors::MONO_600 }, { 0.6, Colors::MONO_800 },
                           { 0.8, Colors::MONO_600 }, { 0.9, Colors::MONO_800 }, { 1.0, Colors::MONO_600 } },
                         0.0f, 1.0f - mValueProportion);
    _paintIndicator (g, direction, 10.0f, 6.0f, 2.5f);
}
