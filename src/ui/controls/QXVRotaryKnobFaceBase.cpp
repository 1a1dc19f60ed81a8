/*
 * Shared drawing steps for rotary knob faces, all placed around the fixed mKnobCentre in the
 * knob's coordinates. _updateValueAndAngle reads the owning knob's value and rotary range. It
 * stores the proportion and angle that later steps use, so a face's paint calls it first. The
 * disc, shadow, brushed-insert and indicator helpers then draw with those values.
 */
#include "QXVRotaryKnobFaceBase.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

QXVRotaryKnobFaceBase::QXVRotaryKnobFaceBase (QXVParameterKnob* knob, juce::Point<float> centre, float faceDiameter)
    : QXVKnobLayerBase (knob), mKnobCentre (centre), mFaceDiameter (faceDiameter)
{
}

juce::Point<float> QXVRotaryKnobFaceBase::_updateValueAndAngle()
{
    const auto rotary = mKnob->getRotaryParameters();
    mValueProportion = (float) mKnob->valueToProportionOfLength (mKnob->getValue());
    auto angle = rotary.startAngleRadians + mValueProportion * (rotary.endAngleRadians - rotary.startAngleRadians);
    // The angle is clamped into the rotary travel, so a proportion outside 0..1 still lands at an
    // end.
    angle = angle < rotary.startAngleRadians ? rotary.startAngleRadians : juce::jmin (angle, rotary.endAngleRadians);
    mValueAngle = angle;
    // Angles count from 12 o'clock with y growing downwards; subtracting halfPi maps angle 0 to
    // the direction (0, -1), straight up.
    return { std::cos (angle - juce::MathConstants<float>::halfPi), std::sin (angle - juce::MathConstants<float>::halfPi) };
}

juce::Path QXVRotaryKnobFaceBase::_disc (float diameter) const
{
    juce::Path disc;
    disc.addEllipse (mKnobCentre.x - diameter / 2.0f, mKnobCentre.y - diameter / 2.0f, diameter, diameter);
    return disc;
}

juce::Path QXVRotaryKnobFaceBase::_fillDiscVertical (juce::Graphics& g, float diameter, juce::Colour top, juce::Colour bottom) const
{
    auto disc = _disc (diameter);
    g.setGradientFill (juce::ColourGradient (top, mKnobCentre.x, mKnobCentre.y - diameter / 2.0f, bottom, mKnobCentre.x,
                                             mKnobCentre.y + diameter / 2.0f, false));
    g.fillPath (disc);
    return disc;
}

juce::Path QXVRotaryKnobFaceBase::_shadowDisc() const
{
    // The shadow disc is inset by half a percent of the knob width on each side; a 46-wide knob
    // with a 30 face gives a 29.54 disc.
    const auto inset = 0.005f * (float) mKnob->getWidth();
    return _disc (mFaceDiameter - 2.0f * inset);
}

void QXVRotaryKnobFaceBase::_renderShadow (juce::Graphics& g, QXVNewShadows& shadow, const juce::Path& path) const
{
    shadow.renderForPath (g, { 0, 0, mKnob->getWidth(), mKnob->getHeight() }, path);
}

void QXVRotaryKnobFaceBase::_paintBrushedInsert (juce::Graphics& g, float radius, ColourStops stops, float margin, float offset) const
{
    const auto cx = mKnobCentre.x;
    const auto cy = mKnobCentre.y;
    juce::ColourGradient gradient;
    gradient.point1 = { cx - radius, cy };
    gradient.point2 = { cx + radius, cy };
    gradient.isRadial = false;
    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);

    // Restoring the state on return keeps the disc clip from limiting later layers.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (_disc (2.0f * radius));
    // The margin enlarges the filled square past the clipped disc; radius 10 and margin 2 give a
    // 24 x 24 square.
    const auto side = juce::roundToInt (2.0f * radius + 2.0f * margin);
    const juce::Rectangle<int> area (juce::roundToInt (cx - radius - margin), juce::roundToInt (cy - radius - margin), side, side);
    QXVGraphicHelpers::fillAngleGradient (g, gradient, area, offset);
}

void QXVRotaryKnobFaceBase::_paintIndicator (juce::Graphics& g, juce::Point<float> direction, float fromRadius, float toRadius,
                                             float thickness) const
{
    juce::Path line;
    line.startNewSubPath (mKnobCentre + direction * fromRadius);
    line.lineTo (mKnobCentre + direction * toRadius);
    g.setColour (QXVInterfaceDefines::Colors::MONO_200);
    // The rounded end caps round both ends of the indicator line.
    g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void QXVRotaryKnobFaceBase::_addShadow (QXVNewShadows& shadow, juce::uint32 argb, int offsetX, int offsetY, int blur)
{
    // Each call appends, so several calls on one shadow member stack their shadows.
    shadow.mShadows.add ({ juce::Colour (argb), offsetX, offsetY, blur, 0, false });
}
