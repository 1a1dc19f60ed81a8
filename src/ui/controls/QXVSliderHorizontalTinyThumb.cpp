/*
 * Paints the tiny thumb as a 6-pixel MONO_400 bar with a 2-pixel MONO_300 core, both centred on
 * the thumb x and the full track height. Both are clipped to the track's 2.5-radius rounded
 * outline so the bar cannot poke past the rounded ends. The scoped state drops that clip when
 * paint returns.
 */
#include "QXVSliderHorizontalTinyThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalTinyThumb::QXVSliderHorizontalTinyThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalTinyThumb::~QXVSliderHorizontalTinyThumb() = default;

void QXVSliderHorizontalTinyThumb::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (mTrackBounds, 2.5f);
    g.reduceClipRegion (clip);
    const float x = _getThumbX();
    g.setColour (MONO_400);
    g.fillRect (juce::Rectangle<float> (x - 3.0f, mTrackBounds.getY(), 6.0f, mTrackBounds.getHeight()));
    g.setColour (MONO_300);
    g.fillRect (juce::Rectangle<float> (x - 1.0f, mTrackBounds.getY(), 2.0f, mTrackBounds.getHeight()));
}
