/*
 * Paints the dark steel mini face back to front around the centre 23, 23. The layers are two rim
 * shadows, a 30-wide light rim and a 28-wide dark bezel, then a cap shadow and a 20-wide brushed
 * cap. Two crescent rim lights and the indicator finish it.
 */
#include "QXVRotaryDarkSteelMiniKnob.h"

#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVRotaryDarkSteelMiniKnob::QXVRotaryDarkSteelMiniKnob (QXVParameterKnob* knob)
    : QXVRotaryKnobFaceBase (knob, { 23.0f, 23.0f }, 30.0f)
{
    // Each shadow takes a colour, an x and y offset and a blur.
    _addShadow (mRimShadow, 0x73000000, 3, 5, 5);
    _addShadow (mRimShadow2, 0x73000000, 4, 6, 9);
    _addShadow (mCapShadow, 0xa6000000, 2, 2, 6);
}

void QXVRotaryDarkSteelMiniKnob::_paintCapInsert (juce::Graphics& g)
{
    // The 0.9 factor makes the offset run from 0.9 at the minimum value to 0 at the maximum.
    _paintBrushedInsert (g, 10.0f,
                         { { 0.0, Colors::MONO_600 }, { 0.25, Colors::MONO_800 }, { 0.5, Colors::MONO_600 }, { 0.75, Colors::MONO_800 },
                           { 1.0, Colors::MONO_600 } },
                         2.0f, (1.0f - mValueProportion) * 0.9f);
}

void QXVRotaryDarkSteelMiniKnob::paint (juce::Graphics& g)
{
    // This runs first: it refreshes mValueProportion, which _paintCapInsert reads.
    const auto direction = _updateValueAndAngle();
    const auto shadowDisc = _shadowDisc();
    _renderShadow (g, mRimShadow, shadowDisc);
    _renderShadow (g, mRimShadow2, shadowDisc);

    _fillDiscVertical (g, mFaceDiameter, juce::Colour (0xff99a7be), juce::Colour (0xff656f81));
    _fillDiscVertical (g, 28.0f, juce::Colour (0xff4b5461), juce::Colour (0xff1d2127));
    _renderShadow (g, mCapShadow, _disc (20.0f));
    _paintCapInsert (g);

    const auto pi = juce::MathConstants<float>::pi;
    g.setColour (juce::Colour (0xb29280fe));
    // The two crescents lie half a turn apart, pi / 4 and 5 pi / 4.
    g.fillPath (QXVGraphicHelpers::createCrescent (mKnobCentre.x, mKnobCentre.y, 9.0f, 10.0f, pi / 4.0f));
    g.setColour (juce::Colour (0xffa3aec2));
    g.fillPath (QXVGraphicHelpers::createCrescent (mKnobCentre.x, mKnobCentre.y, 9.5f, 10.0f, 5.0f * pi / 4.0f));

    _paintIndicator (g, direction, 9.0f, 5.5f, 2.0f);
}
