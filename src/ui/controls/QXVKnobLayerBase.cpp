/*
 * A knob layer takes its knob's processor and lets every click pass through.
 */
#include "QXVKnobLayerBase.h"

#include "QXVParameterKnob.h"

QXVKnobLayerBase::QXVKnobLayerBase (QXVParameterKnob* knob)
    : QXVComponent (knob->mProcessorInterface), mKnob (knob)
{
    setInterceptsMouseClicks (false, false);
}
