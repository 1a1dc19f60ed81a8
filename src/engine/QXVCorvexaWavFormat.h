#pragma once

#include "QXVScrambledAudioFormat.h"

extern const juce::StringArray kCorvexaWavFileExtensions;

class QXVCorvexaWavFormat : public QXVScrambledAudioFormat
{
public:
    QXVCorvexaWavFormat();
};
