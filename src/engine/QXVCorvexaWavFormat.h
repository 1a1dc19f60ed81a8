#pragma once

#include "QXVScrambledAudioFormat.h"

extern const juce::StringArray kCorvexaWavFileExtensions;

// "Corvexa Wav": scrambled WAV files (".cx_wav", ".cx_table").
class QXVCorvexaWavFormat : public QXVScrambledAudioFormat
{
public:
    QXVCorvexaWavFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
};
