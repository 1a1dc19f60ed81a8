/*
 * Shared placement and painting for slider thumbs. The knob's value, as a proportion, is mapped
 * along mTrackBounds, which the factory sets: left to right for horizontal thumbs and bottom to
 * top for vertical ones. Subclasses call the bar or pill painter from their paint().
 */
#include "QXVSliderThumbBase.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderThumbBase::QXVSliderThumbBase (QXVParameterKnob* knob) : QXVKnobLayerBase (knob)
{
    // Neither the thumb nor any child takes mouse clicks, so presses reach whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

QXVSliderThumbBase::~QXVSliderThumbBase() = default;

float QXVSliderThumbBase::_getProportion() const
{
    return (float) mKnob->valueToProportionOfLength (mKnob->getValue());
}

float QXVSliderThumbBase::_getThumbX() const
{
    // For example, strip x 9 and width 97 at proportion 0.5 give x 57.5.
    return mTrackBounds.getX() + _getProportion() * mTrackBounds.getWidth();
}

float QXVSliderThumbBase::_getThumbY() const
{
    // For example, strip y 0 and height 70 at proportion 0.25 give 70 − 17.5 = 52.5.
    return mTrackBounds.getY() + mTrackBounds.getHeight() - _getProportion() * mTrackBounds.getHeight();
}

juce::Rectangle<int> QXVSliderThumbBase::_getKnobArea() const
{
    return { 0, 0, mKnob->getWidth(), mKnob->getHeight() };
}

void QXVSliderThumbBase::_paintVerticalBarThumb (juce::Graphics& g) const
{
    // Restores the clip on return, so the reduced region does not affect later painting.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (mTrackBounds, 2.0f);
    g.reduceClipRegion (clip);
    const float y = _getThumbY();
    g.setColour (MONO_300);
    // The band runs from y − 3 to y + 3 and the line from y − 1 to y + 1; at the strip's ends both
    // are cut off by the rounded clip.
    g.fillRect (juce::Rectangle<float> (mTrackBounds.getX(), y - 3.0f, mTrackBounds.getWidth(), 6.0f));
    g.setColour (MONO_400);
    g.fillRect (juce::Rectangle<float> (mTrackBounds.getX(), y - 1.0f, mTrackBounds.getWidth(), 2.0f));
}

void QXVSliderThumbBase::_paintPillThumb (juce::Graphics& g, QXVNewShadows& shadow, juce::Path& lastPill,
                                          const PillGeometry& geometry) const
{
    const float x = _getThumbX();
    juce::Path pill;
    // The pill is centred on the thumb's x, starts at the layer's top and has corners of radius 4.
    pill.addRoundedRectangle (juce::Rectangle<float> (x - geometry.pillWidth / 2.0f, 0.0f, geometry.pillWidth, geometry.pillHeight), 4.0f);
    shadow.setShadowMode (PILL_SHADOW);
    // lastPill belongs to the caller and persists between paints, so a thumb that has not moved
    // reuses the cached shadow.
    if (pill != lastPill)
        shadow.mCacheValid = false;
    lastPill = pill;
    // The shadow is drawn before the fill, so the pill covers it.
    shadow.renderForPath (g, _getKnobArea(), pill);

    g.setColour (MONO_400);
    g.fillPath (pill);
    g.setColour (MONO_700);
    g.fillRect (juce::Rectangle<float> (x - geometry.barWidth / 2.0f, 0.0f, geometry.barWidth, geometry.pillHeight));
    g.setColour (MONO_400);
    for (const float y : geometry.dotTops)
        g.fillEllipse (x - geometry.dotOffset, y, geometry.dotSize, geometry.dotSize);
}
