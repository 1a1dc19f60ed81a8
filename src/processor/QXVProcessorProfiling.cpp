/*
 * Starts a block timer only while active; endBlock closes it by destroying it.
 */
#include "QXVProcessorProfiling.h"

void QXVProcessorProfiling::beginBlock (int numSamples) noexcept
{
    if (mIsActive)
        mBlockTimer.emplace (mLoadMeasurer, numSamples);
}

void QXVProcessorProfiling::endBlock() noexcept { mBlockTimer.reset(); }
