#pragma once

#include "QXVScrambledAudioFormat.h"

extern const juce::StringArray kCorvexaMp3FileExtensions;

class QXVCorvexaMP3Format : public QXVScrambledAudioFormat
{
public:
    QXVCorvexaMP3Format();
};
