#pragma once

#include "QXVProcessorBase.h"

// The only concrete processor: everything lives in its bases.
class OrbitoneAudioProcessor : public QXVProcessorBase
{
public:
    OrbitoneAudioProcessor() = default;
    ~OrbitoneAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
};
