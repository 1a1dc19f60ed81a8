/*
 * Builds the scrambled WAV format from its name, its two extensions and JUCE's WAV format, and
 * lists the sample rates (8 kHz to 384 kHz) and bit depths it reports.
 */
#include "QXVCorvexaWavFormat.h"

const juce::StringArray kCorvexaWavFileExtensions { ".cx_wav", ".cx_table" };

QXVCorvexaWavFormat::QXVCorvexaWavFormat()
    : QXVScrambledAudioFormat ("Corvexa Wav", kCorvexaWavFileExtensions, std::make_unique<juce::WavAudioFormat>())
{
}

juce::Array<int> QXVCorvexaWavFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
}

juce::Array<int> QXVCorvexaWavFormat::getPossibleBitDepths()
{
    return { 8, 16, 24, 32 };
}
