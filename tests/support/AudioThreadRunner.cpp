/*
 * Drives a processor from its own thread: the constructor sizes a buffer, prepares the processor
 * and starts _run, and the destructor stops the loop, joins it and releases resources. Each turn
 * writes a 440 Hz sine at quarter amplitude to the input channels and runs one block under the
 * processor's callback lock inside a ScopedAllocationCount. After the warm-up, each turn adds
 * allocations, locks and the four longest block times to atomics that the test reads from its own
 * thread. The block counter lets waitForBlocks wait for progress.
 */
#include "AudioThreadRunner.h"
#include "AllocationTrap.h"
#include "TestEnvironment.h"

#include <chrono>
#include <cmath>

namespace orbitone::test
{
AudioThreadRunner::AudioThreadRunner (juce::AudioProcessor& processor, double sampleRate, int blockSize)
    : mProcessor (processor),
      mSampleRate (sampleRate),
      mBlockSize (blockSize),
      mBuffer (juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize)
{
    // Reserves MIDI storage up front, so clearing and reusing it on the audio thread has room
    // already.
    mMidi.ensureSize (256);
    mProcessor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    mProcessor.prepareToPlay (sampleRate, blockSize);
    // Started last: _run reads the buffer and the prepared processor at once.
    mThread = std::thread ([this] { _run(); });
}

AudioThreadRunner::~AudioThreadRunner()
{
    // Joined before releaseResources, so no block runs on a released processor.
    mStop = true;
    mThread.join();
    mProcessor.releaseResources();
}

bool AudioThreadRunner::waitForBlocks (int further, int timeoutMilliseconds) const
{
    // Counts from the total at the time of the call: with 10 blocks run and further = 3, it waits
    // for 13.
    const int target = mBlocks.load() + further;
    return waitUntil ([this, target] { return mBlocks.load() >= target; }, timeoutMilliseconds);
}

void AudioThreadRunner::_run()
{
    // The audio thread: nothing here allocates or locks once the loop runs.
    using Clock = std::chrono::steady_clock;
    // With the defaults, 256 / 48000 s, about 5.33 ms per block.
    const auto blockDuration = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (mBlockSize / mSampleRate));
    // 2π · 440 / 48000, about 0.0576 radians per sample.
    const double phaseStep = juce::MathConstants<double>::twoPi * 440.0 / mSampleRate;
    double phase = 0.0;
    auto nextBlock = Clock::now();
    int block = 0;

    while (! mStop.load())
    {
        const int inputs = mProcessor.getTotalNumInputChannels();
        for (int i = 0; i < mBlockSize; ++i)
        {
            const auto sample = (float) (0.25 * std::sin (phase));
            // Wrapping keeps the phase within one turn, so it does not grow and lose precision
            // over a long run.
            phase = std::fmod (phase + phaseStep, juce::MathConstants<double>::twoPi);
            for (int channel = 0; channel < mBuffer.getNumChannels(); ++channel)
                mBuffer.setSample (channel, i, channel < inputs ? sample : 0.0f);
        }
        mMidi.clear();

        const auto blockStart = Clock::now();
        {
            // As the wrapper calls it: under the callback lock, silent while suspended. That lock is
            // the wrapper's; the trap counts what the block callback does inside it.
            const juce::ScopedLock callbackLock (mProcessor.getCallbackLock());
            // Made after the lock is taken, so the lock's own mutex is not counted.
            const ScopedAllocationCount allocations;
            if (mProcessor.isSuspended())
                mBuffer.clear();
            else
                mProcessor.processBlock (mBuffer, mMidi);
            if (block >= warmUpBlocks)
            {
                mAllocations += allocations.count();
                mLocks += allocations.lockCount();
            }
        }
        if (block >= warmUpBlocks)
        {
            // Ranked longest first; only this thread writes them.
            auto took = (long long) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - blockStart).count();
            // Insertion into the ranking: with 9, 5, 3, 1 ranked and 6 taken, 6 swaps with 5, 5
            // with 3 and 3 with 1, leaving 9, 6, 5, 3.
            for (auto& ranked : mLongestBlockMicroseconds)
                if (took > ranked.load())
                    took = ranked.exchange (took);
        }
        // Once a sample is found non-finite, the flag stays set for the rest of the run.
        for (int channel = 0; channel < mBuffer.getNumChannels(); ++channel)
            for (int i = 0; i < mBlockSize; ++i)
                if (! std::isfinite (mBuffer.getSample (channel, i)))
                    mNonFinite = true;
        ++block;
        ++mBlocks;

        // Scheduled from the previous deadline rather than from now, so the average rate holds.
        // After a late block, sleep_until returns at once until the schedule is caught up.
        nextBlock += blockDuration;
        std::this_thread::sleep_until (nextBlock);
    }
}
} // namespace orbitone::test
