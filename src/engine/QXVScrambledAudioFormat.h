#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Stand-in base of the maker's two scrambled sample formats: registered under their names and
// extensions so the format list is complete, reading nothing until the sample formats are built.
class QXVScrambledAudioFormat : public juce::AudioFormat
{
public:
    using juce::AudioFormat::AudioFormat;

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
