#include "QXVSimpleDelay.h"

void QXVSimpleDelay::prepareToPlay (float sampleRate, float maxBlockSize)
{
    using namespace QXVSimpleDelayDefines;
    QXVDSPBase<3>::prepareToPlay (sampleRate, maxBlockSize);
    mWriteIndex = 0;
    mLength = std::max (0, (int) (sampleRate * MAX_DELAY_SECONDS)) + HEADROOM_SAMPLES;
    if (mBuffer.getNumChannels() != 2 || mBuffer.getNumSamples() != mLength)
    {
        // Fresh from the kernel, the line is already zero and mapped: clearing it would only make
        // the loading thread write 24 s of silence.
        const auto stride = (std::size_t) (mLength + 15) / 16 * 16;
        if (mMemory.allocate (2 * stride))
        {
            float* const channels[] { mMemory.data(), mMemory.data() + stride };
            mBuffer.setDataToReferTo (channels, 2, mLength);
        }
        else
        {
            // No memory for the line: the core runs without its delay until a later preparation.
            mLength = 0;
            mBuffer.setSize (2, 0);
        }
        mBufferClear = true;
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
