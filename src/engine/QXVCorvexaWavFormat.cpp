#include "QXVCorvexaWavFormat.h"

const juce::StringArray kCorvexaWavFileExtensions { ".cx_wav", ".cx_table" };

QXVCorvexaWavFormat::QXVCorvexaWavFormat() : QXVScrambledAudioFormat ("Corvexa Wav", kCorvexaWavFileExtensions) {}
