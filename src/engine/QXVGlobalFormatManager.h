#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The instance's audio formats: JUCE's basic ones, then the maker's two scrambled formats.
class QXVGlobalFormatManager : public juce::AudioFormatManager
{
public:
    QXVGlobalFormatManager();
};
