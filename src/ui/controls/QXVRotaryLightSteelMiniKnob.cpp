/*
 * Paints the light cap insert as a brushed conic gradient of radius 10 that alternates two steel
 * tones, its offset turning from 0.9 at the minimum value to 0 at the maximum.
 */
#include "QXVRotaryLightSteelMiniKnob.h"

void QXVRotaryLightSteelMiniKnob::_paintCapInsert (juce::Graphics& g)
{
    const juce::Colour dark (0xff4e5766), light (0xffa3aec2);
    _paintBrushedInsert (g, 10.0f, { { 0.0, dark }, { 0.25, light }, { 0.5, dark }, { 0.75, light }, { 1.0, dark } }, 2.0f,
                         (1.0f - mValueProportion) * 0.9f);
}
