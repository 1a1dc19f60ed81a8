#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Base of the maker's two scrambled sample formats: a standard format read through
// QXVCipherStreamInput. They read only; asking for a writer gives none.
class QXVScrambledAudioFormat : public juce::AudioFormat
{
public:
    QXVScrambledAudioFormat (const juce::String& name, const juce::StringArray& extensions, std::unique_ptr<juce::AudioFormat> clearFormat);

    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    // Takes the stream when a reader results; otherwise deletes it only when asked to.
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override;
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    const std::unique_ptr<juce::AudioFormat> mClearFormat;
};
