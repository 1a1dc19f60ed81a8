#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

extern const juce::StringArray kCorvexaWavFileExtensions;

// Stand-in: the scrambled WAV format is registered under its name and extensions but reads nothing yet.
class QXVCorvexaWavFormat : public juce::AudioFormat
{
public:
    QXVCorvexaWavFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        if (deleteStreamIfOpeningFails)
            delete stream;
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
