/*
 * Brackets one audio block with a performance counter and a load-measurer timer, which start only
 * while profiling is active.
 */
#include "QXVProcessorProfiling.h"

void QXVProcessorProfiling::beginBlock (int numSamples) noexcept
{
    if (! mIsActive)
        return;

    mPerformanceCounter.start();
    mCounterRunning = true;
    mBlockTimer.emplace (mLoadMeasurer, numSamples);
}

void QXVProcessorProfiling::endBlock() noexcept
{
    // Always reset, so a timer stops even if profiling was switched off mid-block.
    mBlockTimer.reset();

    if (mCounterRunning)
    {
        mPerformanceCounter.stop();
        mCounterRunning = false;
    }
}
