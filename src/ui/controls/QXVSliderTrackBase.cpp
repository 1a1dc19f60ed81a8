/*
 * Base for track layers: it holds the strip and a shadow, and paints the strip as a rounded path.
 * The shadow goes either under the fill or over it.
 */
#include "QXVSliderTrackBase.h"

#include "QXVParameterKnob.h"

QXVSliderTrackBase::QXVSliderTrackBase (QXVParameterKnob* knob) : QXVKnobLayerBase (knob)
{
    // Clicks pass through the track and its children.
    setInterceptsMouseClicks (false, false);
}

QXVSliderTrackBase::~QXVSliderTrackBase() = default;

juce::Rectangle<int> QXVSliderTrackBase::_getKnobArea() const
{
    return { 0, 0, mKnob->getWidth(), mKnob->getHeight() };
}

void QXVSliderTrackBase::_paintRoundedTrack (juce::Graphics& g, float cornerRadius, juce::Colour fill, int shadowMode, bool shadowFirst)
{
    juce::Path track;
    track.addRoundedRectangle (mTrackBounds, cornerRadius);
    mTrackShadow.setShadowMode (shadowMode);
    // Outer shadows go under the fill; with shadowFirst false, the shadow lands on top of the fill
    // as an inner shadow.
    if (shadowFirst)
        mTrackShadow.renderForPath (g, _getKnobArea(), track);
    g.setColour (fill);
    g.fillPath (track);
    if (! shadowFirst)
        mTrackShadow.renderForPath (g, _getKnobArea(), track);
}
