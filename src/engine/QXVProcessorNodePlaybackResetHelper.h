#pragma once

#include "dsp/QXVFunctionalFadeOut.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <functional>

class QXVProcessorNodeBase;

// What a node does when the host's transport stops: the fades on its input and output, and the
// reset run in the block in which the input fade has gone silent. The reset function is built by
// the node at construction; it is only called on the audio thread.
class QXVProcessorNodePlaybackResetHelper : public QXVProcessorAccess
{
public:
    static constexpr float FADE_SECONDS = 0.04f;

    QXVProcessorNodePlaybackResetHelper (QXVProcessorInterface* processorInterface, QXVProcessorNodeBase& node, std::function<void()> resetFunction);

    void prepareToPlay (float sampleRate, float maxBlockSize);

    // Audio thread: starts the fade-out of both fades, unless a fade is already silent.
    void startStopFades() noexcept;

    static inline const juce::Identifier NODE_START_RESET_IDENTIFIER { "NODE_START_RESET" };
    static inline const juce::Identifier NODE_STOP_RESET_IDENTIFIER { "NODE_STOP_RESET" };

    QXVProcessorNodeBase* mNode;
    std::function<void()> mResetFunction;
    QXVFunctionalFadeOut mInputFade;
    QXVFunctionalFadeOut mOutputFade;
};
