#pragma once

#include "QXVSampleBase.h"

// A whole audio file held as float data (its first two channels), convertible to another
// sample rate. mLeft and mRight point at channels 0 and 1, both at channel 0 for a mono file.
class QXVInMemorySample : public QXVSampleBase
{
public:
    explicit QXVInMemorySample (QXVGlobalFormatManager* formatManager);

    // Converts the loaded data to targetRate; the new length is ceil (length × target ÷ rate).
    // Returns false and changes nothing when nothing is loaded, the sample is empty, the rate
    // already matches, the target is not a positive rate or the conversion fails.
    bool resampleInternal (float targetRate);

    juce::AudioBuffer<float> mBuffer;
    const float* mLeft = nullptr;
    const float* mRight = nullptr;

protected:
    void readerInitialized() override;
    void readerReleased() override;

private:
    void _updateChannelPointers() noexcept;
};
