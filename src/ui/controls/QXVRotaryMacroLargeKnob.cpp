/*
 * Paints the large macro face back to front: two cached rim shadows, the 92-px rim and 83-px bezel
 * discs, the shadowed 67-px cap with a diagonal gradient, a violet and a light crescent, the
 * brushed insert and the indicator. The constructor configures the three shadows once and each
 * paint reuses them.
 */
#include "QXVRotaryMacroLargeKnob.h"

#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVRotaryMacroLargeKnob::QXVRotaryMacroLargeKnob (QXVParameterKnob* knob)
    : QXVRotaryKnobFaceBase (knob, { 79.0f, 78.0f }, 92.0f)
{
    _addShadow (mRimShadow, 0x73000000, 1, 3, 5);
    _addShadow (mRimShadow2, 0x73000000, 12, 4, 12);
    _addShadow (mCapShadow, 0xd9000000, 2, 2, 6);
}

void QXVRotaryMacroLargeKnob::paint (juce::Graphics& g)
{
    // Runs first because it refreshes mValueProportion, which the insert offset below reads.
    const auto direction = _updateValueAndAngle();
    const auto shadowDisc = _shadowDisc();
    _renderShadow (g, mRimShadow, shadowDisc);
    _renderShadow (g, mRimShadow2, shadowDisc);

    _fillDiscVertical (g, mFaceDiameter, juce::Colour (0xff4e5766), juce::Colour (0xff39404a));
    _fillDiscVertical (g, 83.0f, juce::Colour (0xff2b3038), juce::Colour (0xff2b2f36));

    const auto cap = _disc (67.0f);
    _renderShadow (g, mCapShadow, cap);
    const auto cx = mKnobCentre.x, cy = mKnobCentre.y;
    // 16.75 and 33.5 are a quarter and half of the 67-px cap, so the gradient runs from its left
    // middle to below its right.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff424750), cx - 16.75f, cy, juce::Colour (0xff17191b), cx + 16.75f, cy + 33.5f, false));
    g.fillPath (cap);

    const auto pi = juce::MathConstants<float>::pi;
    g.setColour (juce::Colour (0xb29280fe));
    // Both crescents lie between radii 32.5 and 33.5, just inside the cap's edge, at opposite
    // angles.
    g.fillPath (QXVGraphicHelpers::createCrescent (cx, cy, 32.5f, 33.5f, pi / 4.0f));
    g.setColour (juce::Colour (0xffa3aec2));
    g.fillPath (QXVGraphicHelpers::createCrescent (cx, cy, 32.5f, 33.5f, 5.0f * pi / 4.0f));

    // Offset example: proportion 0 gives 0.9, 0.5 gives 0.45, 1 gives 0.
    _paintBrushedInsert (g, 31.0f,
                         { { 0.0, Colors::MONO_800 }, { 0.25, Colors::MONO_600 }, { 0.5, Colors::MONO_800 }, { 0.75, Colors::MONO_600 },
                           { 1.0, Colors::MONO_800 } },
                         2.0f, (1.0f - mValueProportion) * 0.9f);
    // The indicator runs from radius 27 to 21.5, within the insert's 31-px radius.
    _paintIndicator (g, direction, 27.0f, 21.5f, 4.0f);
}
