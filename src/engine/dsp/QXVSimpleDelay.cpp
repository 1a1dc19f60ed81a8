#include "QXVSimpleDelay.h"

void QXVSimpleDelay::prepareToPlay (float sampleRate, float maxBlockSize)
{
    using namespace QXVSimpleDelayDefines;
    QXVDSPBase<3>::prepareToPlay (sampleRate, maxBlockSize);
    mWriteIndex = 0;
    mLength = std::max (0, (int) (sampleRate * MAX_DELAY_SECONDS)) + HEADROOM_SAMPLES;
    if (mBuffer.getNumChannels() != 2 || mBuffer.getNumSamples() != mLength)
    {
        mBuffer.setSize (2, mLength);
        mBufferClear = false;
    }
    clear();

    mRamps[LeftTimeRamp].jump (DEFAULT_DELAY_SECONDS);
    mRamps[RightTimeRamp].jump (DEFAULT_DELAY_SECONDS);
    mRamps[FeedbackGainRamp].jump (0.0f);
}

void QXVSimpleDelay::clear() noexcept
{
    if (! mBufferClear)
    {
        mBuffer.clear();
        mBufferClear = true;
    }
    mOutput = { { 0.0f, 0.0f } };
}
