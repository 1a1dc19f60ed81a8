#include "QXVFunctionalFadeOut.h"
#include <algorithm>

void QXVFunctionalFadeOut::prepareToPlay (float sampleRate, float blockSize)
{
    mSampleRate = sampleRate;
    mHalfSampleRate = sampleRate * 0.5f;
    mBlockSize = blockSize;
    mPrepared = true;
}

void QXVFunctionalFadeOut::startFadeOut() noexcept
{
    mDirection = Direction::FadeOut;
    mEngaged = true;
    mCounter = 0;
    mFadeOutFinished = false;
}

void QXVFunctionalFadeOut::startFadeIn() noexcept
{
    mDirection = Direction::FadeIn;
    mEngaged = true;
    mCounter = 0;
}

float QXVFunctionalFadeOut::_nextGain() noexcept
{
    const int length = getFadeLength();
    if (! mEngaged)
        return 1.0f;

    if (mDirection == Direction::FadeOut)
    {
        if (mCounter >= length)
        {
            mFadeOutFinished = true;
            return 0.0f;
        }
        const float gain = std::clamp (1.0f - (float) mCounter / (float) std::max (length, 1), 0.0f, 1.0f);
        if (++mCounter >= length)
            mFadeOutFinished = true;
        return gain;
    }

    const int delay = mFadeInStartDelay;
    const float gain = mCounter < delay ? 0.0f : std::clamp ((float) (mCounter - delay) / (float) std::max (length, 1), 0.0f, 1.0f);
    ++mCounter;
    if (mCounter >= length && mCounter >= delay + length)
    {
        mEngaged = false;
        mFadeOutFinished = false;
    }
    return gain;
}

void QXVFunctionalFadeOut::processBlock (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = _nextGain();
        left[i] *= gain;
        right[i] *= gain;
    }
}
