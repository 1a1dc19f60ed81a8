#pragma once

#include "frame/QXVGlobalInfoDefines.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

// The processing-load measurement behind the CPU meter. While active, each block of the audio callback
// is timed by the load measurer (a smoothed proportion of the block's real-time length). There is no
// printing performance counter: it would write to the log from the audio thread.
class QXVProcessorProfiling
{
public:
    QXVProcessorProfiling() = default;

    // Audio thread: bracket one block. Neither allocates; a block begun while active is always ended.
    void beginBlock (int numSamples) noexcept;
    void endBlock() noexcept;

    static inline const juce::Identifier PROCESSOR_PROFILING_ID = QXVGlobalInfoDefines::PROCESSOR_PROFILING_ID;

    std::atomic<bool> mIsActive { false };
    juce::AudioProcessLoadMeasurer mLoadMeasurer;
    // Declared last so that destruction closes an open measurement before anything else goes.
    std::optional<juce::AudioProcessLoadMeasurer::ScopedTimer> mBlockTimer;

private:
    JUCE_DECLARE_NON_COPYABLE (QXVProcessorProfiling)
};
