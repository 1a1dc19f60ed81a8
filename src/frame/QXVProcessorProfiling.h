#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

// The processing-load measurement behind the CPU meter. While active, each block of the audio callback
// is timed by the load measurer (a smoothed proportion of the block's real-time length) and by the
// performance counter (seconds per block, printed to JUCE's log output every 10000 blocks).
class QXVProcessorProfiling
{
public:
    QXVProcessorProfiling() = default;

    // Audio thread: bracket one block. Neither allocates; a block begun while active is always ended.
    void beginBlock (int numSamples) noexcept;
    void endBlock() noexcept;

    static inline const juce::Identifier PROCESSOR_PROFILING_ID { "PROCESSOR_PROFILING" };

    std::atomic<bool> mIsActive { false };
    juce::AudioProcessLoadMeasurer mLoadMeasurer;
    juce::PerformanceCounter mPerformanceCounter { "Main Processor", 10000, juce::File() };
    // Declared last so that destruction closes an open measurement before anything else goes.
    std::optional<juce::AudioProcessLoadMeasurer::ScopedTimer> mBlockTimer;

private:
    bool mCounterRunning = false;

    JUCE_DECLARE_NON_COPYABLE (QXVProcessorProfiling)
};
