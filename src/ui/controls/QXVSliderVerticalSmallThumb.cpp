#include "QXVSliderVerticalSmallThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderVerticalSmallThumb::QXVSliderVerticalSmallThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderVerticalSmallThumb::~QXVSliderVerticalSmallThumb() = default;

void QXVSliderVerticalSmallThumb::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (mTrackBounds, 2.0f);
    g.reduceClipRegion (clip);
    const float y = _getThumbY();
    g.setColour (MONO_300);
    g.fillRect (juce::Rectangle<float> (mTrackBounds.getX(), y - 3.0f, mTrackBounds.getWidth(), 6.0f));
    g.setColour (MONO_400);
    g.fillRect (juce::Rectangle<float> (mTrackBounds.getX(), y - 1.0f, mTrackBounds.getWidth(), 2.0f));
}
