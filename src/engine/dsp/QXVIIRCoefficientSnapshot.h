#pragma once

#include "QXVIIRCoefficients.h"
#include "QXVSeqlockSnapshot.h"

#include <array>
#include <thread>

// The left and right coefficient sets of a stereo biquad and the rate they run at, published by the
// audio thread for readers on other threads (the filter display). No lock and no allocation on
// either side; one writer.
class QXVIIRCoefficientSnapshot
{
public:
    using Sets = std::array<QXVIIRCoefficients, 2>;

    struct Published
    {
        Sets sets;
        float sampleRate = 44100.0f;
    };

    // Audio thread (the only writer).
    void publish (const Sets& sets, float sampleRate) noexcept { mSnapshot.publish ({ sets, sampleRate }); }

    // Any thread: a consistent copy into lastGood; false, with lastGood kept, when the writer
    // overlapped every attempt. A reader that draws keeps its own last copy and passes it here.
    bool read (Published& lastGood) const noexcept { return mSnapshot.read (lastGood); }

    // For readers off the audio thread without a copy of their own (response queries, tests): takes
    // bounded rounds of attempts, yielding between rounds, until one copy is whole. The writer never
    // waits; it publishes at most once per sample, so a round finds a gap almost always.
    Published read() const noexcept
    {
        Published published;
        while (! mSnapshot.read (published))
            std::this_thread::yield();
        return published;
    }

private:
    QXVSeqlockSnapshot<Published> mSnapshot;
};
