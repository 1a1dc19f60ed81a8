/*
 * Configures and triggers the fade-outs on a node's input and output when playback stops: both
 * share one fade time and no fade-in delay, and they restart together.
 */
#include "QXVProcessorNodePlaybackResetHelper.h"

QXVProcessorNodePlaybackResetHelper::QXVProcessorNodePlaybackResetHelper (QXVProcessorInterface* processorInterface, QXVProcessorNodeBase& node,
                                                                          std::function<void()> resetFunction)
    : QXVProcessorAccess (processorInterface), mNode (&node), mResetFunction (std::move (resetFunction))
{
    for (auto* fade : { &mInputFade, &mOutputFade })
    {
        fade->mFadeTime = FADE_SECONDS;
        fade->mFadeInDelay = 0;
    }
}

void QXVProcessorNodePlaybackResetHelper::prepareToPlay (float sampleRate, float maxBlockSize)
{
    mInputFade.prepareToPlay (sampleRate, maxBlockSize);
    mOutputFade.prepareToPlay (sampleRate, maxBlockSize);
}

void QXVProcessorNodePlaybackResetHelper::startStopFades() noexcept
{
    for (auto* fade : { &mInputFade, &mOutputFade })
        if (! (fade->mSilent && fade->mFadingOut))
        {
            // A fade is skipped only when it is already silent after fading out; one midway
            // through fading out restarts from a zero counter.
            fade->mSilent = false;
            fade->mFadingOut = true;
            fade->mCounter = 0;
        }
}
