#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace orbitone::test
{
// Writes a 32-bit float WAV file into a folder of the test's temporary home, so that the values
// read back are exactly those written.
inline juce::File writeFloatWavFile (const juce::String& folderName, const juce::String& name, const juce::AudioBuffer<float>& data,
                                     double sampleRate)
{
    auto folder = getTemporaryHome().getChildFile (folderName);
    folder.createDirectory();
    auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) data.getNumChannels(), 32, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}
} // namespace orbitone::test
