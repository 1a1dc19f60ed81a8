#pragma once

#include "QXVParamInfo.h"
#include "frame/QXVProcessorAccess.h"
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

// Stand-in: a host parameter with its normalised value.
class QXVParameter : public juce::AudioProcessorParameterWithID,
                     public QXVProcessorAccess
{
public:
    QXVParameter (QXVProcessorInterface* processorInterface, int index);

    float getValue() const override { return mValue.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override { return mInfo.defaultNormalisedValue; }
    juce::String getText (float value, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getIndex() const noexcept { return mIndex; }

private:
    int mIndex;
    QXVParamInfo mInfo;
    std::atomic<float> mValue { 0.0f };
};
