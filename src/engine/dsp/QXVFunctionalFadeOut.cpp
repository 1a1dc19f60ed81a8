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
    if (isSilent())
        return;
    mDirection = Direction::FadeOut;
    mEngaged = false;
    mCounter = 0;
}

void QXVFunctionalFadeOut::startFadeIn() noexcept
{
    if (isOpen())
        return;
    mDirection = Direction::FadeIn;
    mEngaged = true;
    mCounter = 0;
}

float QXVFunctionalFadeOut::_nextGain (int length) noexcept
{
    const float safeLength = (float) std::max (length, 1);

    if (mDirection == Direction::FadeOut)
    {
        if (mEngaged)
            return 0.0f;
        const float gain = std::clamp (1.0f - (float) mCounter / safeLength, 0.0f, 1.0f);
        if (++mCounter >= length)
        {
            mEngaged = true;
            mFadeOutFinished = true;
        }
        return gain;
    }

    if (! mEngaged)
        return 1.0f;

    const int delay = mFadeInStartDelay;
    const float gain = mCounter < delay ? 0.0f : std::clamp ((float) (mCounter - delay) / safeLength, 0.0f, 1.0f);
    ++mCounter;
    if (mCounter >= length && mCounter >= delay + length)
    {
        mEngaged = false;
        mFadeOutFinished = false;
    }
    return gain;
}

void QXVFunctionalFadeOut::processBlock (float* left, float* right, int numSamples) noexcept
{
    const int length = getFadeLength();
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = _nextGain (length);
        left[i] *= gain;
        right[i] *= gain;
    }
}
