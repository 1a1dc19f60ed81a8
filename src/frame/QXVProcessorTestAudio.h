#pragma once

#include "QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

// The developer test-sample player. Inert unless the processor runs as a stand-alone application.
class QXVProcessorTestAudio : public QXVProcessorAccess
{
public:
    explicit QXVProcessorTestAudio (QXVProcessorInterface* processorInterface);

    // Machine-wide settings of the player: whether the sample plays (false when absent) and its path.
    static inline const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID { "PLAY_STANDALONE_TEST_SAMPLE" };
    static inline const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID { "STANDALONE_TEST_SAMPLE_PATH_ID" };
    bool isActive() const noexcept { return mActive; }

private:
    bool mActive = false;
};
