#include "QXVSliderThumbBase.h"

#include "QXVParameterKnob.h"

QXVSliderThumbBase::QXVSliderThumbBase (QXVParameterKnob* knob) : QXVKnobLayerBase (knob)
{
    setInterceptsMouseClicks (false, false);
}

QXVSliderThumbBase::~QXVSliderThumbBase() = default;

float QXVSliderThumbBase::_getProportion() const
{
    return (float) mKnob->valueToProportionOfLength (mKnob->getValue());
}

float QXVSliderThumbBase::_getThumbX() const
{
    return mTrackBounds.getX() + _getProportion() * mTrackBounds.getWidth();
}

float QXVSliderThumbBase::_getThumbY() const
{
    return mTrackBounds.getY() + mTrackBounds.getHeight() - _getProportion() * mTrackBounds.getHeight();
}

juce::Rectangle<int> QXVSliderThumbBase::_getKnobArea() const
{
    return { 0, 0, mKnob->getWidth(), mKnob->getHeight() };
}
