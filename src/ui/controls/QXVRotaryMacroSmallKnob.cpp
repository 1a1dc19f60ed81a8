/*
 * Paints the medium macro face back to front: two cached rim shadows, the 60-px rim and 54-px
 * bezel discs, the shadowed 44-px cap, violet and light edges made from shifted copies of the cap,
 * the brushed insert and the indicator. The constructor configures the shadows once.
 */
#include "QXVRotaryMacroSmallKnob.h"

#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVRotaryMacroSmallKnob::QXVRotaryMacroSmallKnob (QXVParameterKnob* knob)
    : QXVRotaryKnobFaceBase (knob, { 52.0f, 53.0f }, 60.0f)
{
    _addShadow (mRimShadow, 0x73000000, 1, 3, 5);
    _addShadow (mRimShadow2, 0x73000000, 12, 2, 9);
    _addShadow (mCapShadow, 0xd9000000, 2, 2, 6);
}

void QXVRotaryMacroSmallKnob::paint (juce::Graphics& g)
{
    // Called first so mValueProportion is current for the insert offset.
    const auto direction = _updateValueAndAngle();
    const auto shadowDisc = _shadowDisc();
    _renderShadow (g, mRimShadow, shadowDisc);
    _renderShadow (g, mRimShadow2, shadowDisc);

    _fillDiscVertical (g, mFaceDiameter, juce::Colour (0xff4c5563), juce::Colour (0xff39404a));
    _fillDiscVertical (g, 54.0f, juce::Colour (0xff2b3038), juce::Colour (0xff2b2f36));

    auto cap = _disc (44.0f);
    _renderShadow (g, mCapShadow, cap);
    const auto cx = mKnobCentre.x, cy = mKnobCentre.y;
    // Named because it is set twice; 11 and 22 are a quarter and half of the 44-px cap.
    const juce::ColourGradient capFill (juce::Colour (0xff424750), cx - 11.0f, cy, juce::Colour (0xff17191b), cx + 11.0f, cy + 22.0f, false);
    g.setGradientFill (capFill);
    g.fillPath (cap);

    // Shifted copies of the cap leave half a pixel of violet at its lower right and of light at its upper left.
    g.setColour (juce::Colour (0xb29280fe));
    // applyTransform moves the path itself, so these shifts accumulate.
    cap.applyTransform (juce::AffineTransform::translation (0.5f, 0.5f));
    g.fillPath (cap);
    g.setColour (juce::Colour (0xffa3aec2));
    // From +0.5 this lands at -0.5 in each direction.
    cap.applyTransform (juce::AffineTransform::translation (-1.0f, -1.0f));
    g.fillPath (cap);
    // Returns the cap to its original place, so the refill covers everything except the half-pixel
    // edges left by the two shifted copies.
    cap.applyTransform (juce::AffineTransform::translation (0.5f, 0.5f));
    g.setGradientFill (capFill);
    g.fillPath (cap);

    _paintBrushedInsert (g, 21.0f,
                         { { 0.0, Colors::MONO_800 }, { 0.25, Colors::MONO_600 }, { 0.5, Colors::MONO_800 }, { 0.75, Colors::MONO_600 },
                           { 1.0, Colors::MONO_800 } },
                         2.0f, (1.0f - mValueProportion) * 0.9f);
    // The indicator spans radius 17 to 13.5, within the 21-px insert.
    _paintIndicator (g, direction, 17.0f, 13.5f, 3.0f);
}
