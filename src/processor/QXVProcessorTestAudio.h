#pragma once

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVProcessorAccess.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class QXVInMemorySample;

// The developer test-sample player: under the stand-alone wrapper it replaces the main input
// with an audio file named in the machine-wide settings, looped. Under any other wrapper it
// holds no sample, listens to nothing and the processor never calls it.
class QXVProcessorTestAudio : public QXVProcessorAccess,
                              private juce::ValueTree::Listener
{
public:
    explicit QXVProcessorTestAudio (QXVProcessorInterface* processorInterface);
    ~QXVProcessorTestAudio() override;

    // Machine-wide settings of the player: whether the sample plays (false when absent) and its path.
    static inline const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID = QXVGlobalInfoDefines::PLAY_STANDALONE_TEST_SAMPLE_ID;
    static inline const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID = QXVGlobalInfoDefines::STANDALONE_TEST_SAMPLE_PATH_ID;

    // Whether the processor runs as a stand-alone application, the only case in which this plays.
    bool isActive() const noexcept;

    // Part of the processor's prepareToPlay, stand-alone only: takes the host rate and the play
    // switch, and converts (or first loads) the sample at that rate.
    void prepare (double sampleRate);

    // Audio thread, called with the four-channel working buffer after the host's channels are
    // gathered: overwrites channels 0 and 1 with the next stretch of the looped sample. No lock,
    // no allocation; the sample is replaced only under the processor's callback lock.
    void _generateSimpleSample (juce::AudioBuffer<float>& buffer) const noexcept;

    std::atomic<double> mSampleRate { 0.0 };
    std::atomic<bool> mShouldPlay { false };
    std::unique_ptr<QXVInMemorySample> mSample;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // The file a settings text names, or none when the text is not an absolute path.
    static juce::File _fileFromSetting (const juce::var& value);
};
