#include "QXVCorvexaWavFormat.h"

const juce::StringArray kCorvexaWavFileExtensions { ".cx_wav", ".cx_table" };

QXVCorvexaWavFormat::QXVCorvexaWavFormat() : juce::AudioFormat ("Corvexa Wav", kCorvexaWavFileExtensions) {}
