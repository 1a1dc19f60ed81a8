#include "QXVParameter.h"
#include "QXVParameterDefinitions.h"

QXVParameter::QXVParameter (QXVProcessorInterface* processorInterface, int index)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { QXVParameters::getParameterInfo (index).identifier, 1 },
                                           QXVParameters::getParameterInfo (index).name),
      QXVProcessorAccess (processorInterface),
      mIndex (index),
      mInfo (QXVParameters::getParameterInfo (index))
{
    mValue = mInfo.defaultNormalisedValue;
}

void QXVParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        mValue = juce::jlimit (0.0f, 1.0f, newValue);
}

juce::String QXVParameter::getText (float value, int) const { return juce::String (value, 2); }

float QXVParameter::getValueForText (const juce::String& text) const { return juce::jlimit (0.0f, 1.0f, text.getFloatValue()); }
