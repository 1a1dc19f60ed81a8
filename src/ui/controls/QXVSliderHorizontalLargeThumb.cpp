#include "QXVSliderHorizontalLargeThumb.h"

#include "QXVParameterKnob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines::Colors;

QXVSliderHorizontalLargeThumb::QXVSliderHorizontalLargeThumb (QXVParameterKnob* knob) : QXVSliderThumbBase (knob) {}

QXVSliderHorizontalLargeThumb::~QXVSliderHorizontalLargeThumb() = default;

void QXVSliderHorizontalLargeThumb::paint (juce::Graphics& g)
{
    const float x = _getThumbX();
    juce::Path pill;
    pill.addRoundedRectangle (juce::Rectangle<float> (x - 6.0f, 0.0f, 12.0f, 24.0f), 4.0f);
    // The shadow follows the thumb: a moved pill renders it anew.
    mShadow.setShadowMode (PILL_SHADOW);
    if (pill != mLastPill)
        mShadow.mCacheValid = false;
    mLastPill = pill;
    mShadow.renderForPath (g, _getKnobArea(), pill);

    g.setColour (MONO_400);
    g.fillPath (pill);
    g.setColour (MONO_700);
    g.fillRect (juce::Rectangle<float> (x - 4.0f, 0.0f, 8.0f, 24.0f));
    g.setColour (MONO_400);
    for (const float y : { 5.0f, 9.0f, 13.0f, 17.0f })
        g.fillEllipse (x - 1.3f, y, 2.0f, 2.0f);
}
