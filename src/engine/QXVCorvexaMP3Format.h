/*
 * Declares the scrambled MP3 format and its extension list; it reports empty lists of sample rates
 * and bit depths.
 */
#pragma once

#include "QXVScrambledAudioFormat.h"

extern const juce::StringArray kCorvexaMp3FileExtensions;

// "Corvexa Mp3": scrambled MP3 files (".cx_mp3").
class QXVCorvexaMP3Format : public QXVScrambledAudioFormat
{
public:
    QXVCorvexaMP3Format();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
};
