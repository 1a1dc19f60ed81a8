/*
 * Scales a stereo block in place by a fade gain chosen by mFadingOut and mSilent. startFadeOut and
 * startFadeIn set those flags and zero mCounter, and processBlock then counts mCounter up once per
 * faded sample, flipping mSilent when the fade length is reached. A fade-out runs from 1 to 0 over
 * getFadeLength() samples; a fade-in stays at 0 for mFadeInDelay samples, then rises to 1.
 */
#include "QXVFunctionalFadeOut.h"

#include <algorithm>

void QXVFunctionalFadeOut::startFadeOut() noexcept
{
    if (isSilent())
        return;

    mFadingOut = true;
    mSilent = false;
    mFadeFinished = false;
    mCounter = 0;
}

void QXVFunctionalFadeOut::startFadeIn() noexcept
{
    if (isOpen())
        return;

    mFadingOut = false;
    mSilent = true;
    mCounter = 0;
}

void QXVFunctionalFadeOut::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // A fade length of 0 samples (a zero fade time or rate) would divide 0 by 0: such a fade
    // completes at once instead.
    const int length = getFadeLength();

    if (mFadingOut)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float gain = 0.0f;
            // Once silent partway through a block, the rest of that block is multiplied by 0.
            if (! mSilent)
            {
                // At 44.1 kHz the default 0.04 s gives 1764 samples, so at mCounter 882 the gain
                // is 0.5.
                gain = length > 0 ? std::clamp (1.0f - (float) mCounter / (float) length, 0.0f, 1.0f) : 0.0f;
                ++mCounter;
                if (mCounter >= length)
                {
                    mFadeFinished = true;
                    mSilent = true;
                }
            }
            left[i] = sanitize (left[i] * gain);
            right[i] = sanitize (right[i] * gain);
        }
        return;
    }

    // Open: a gain of exactly 1.
    if (! mSilent)
    {
        sanitizeRun (left, numSamples);
        sanitizeRun (right, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        float gain = 1.0f;
        if (mSilent)
        {
            if (mCounter < mFadeInDelay)
                gain = 0.0f;
            else
                gain = length > 0 ? std::clamp ((float) (mCounter - mFadeInDelay) / (float) length, 0.0f, 1.0f) : 1.0f;

            ++mCounter;
            // With a delay of 100 and a length of 1764, the fade-in opens once mCounter reaches
            // 1864.
            if (mCounter >= length && mCounter >= mFadeInDelay + length)
            {
                mFadeFinished = false;
                mSilent = false;
            }
        }
        left[i] = sanitize (left[i] * gain);
        right[i] = sanitize (right[i] * gain);
    }
}
