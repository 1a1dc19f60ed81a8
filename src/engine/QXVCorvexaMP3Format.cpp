/*
 * Builds the scrambled MP3 format from its name, one extension and JUCE's MP3 format.
 */
#include "QXVCorvexaMP3Format.h"

const juce::StringArray kCorvexaMp3FileExtensions { ".cx_mp3" };

QXVCorvexaMP3Format::QXVCorvexaMP3Format()
    : QXVScrambledAudioFormat ("Corvexa Mp3", kCorvexaMp3FileExtensions, std::make_unique<juce::MP3AudioFormat>())
{
}
