#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <thread>

namespace orbitone::test
{
// A host's audio thread: prepares the processor the way the wrapper does, then calls its block
// callback in real time (one block every block's duration) on its own thread, feeding a sine to
// every input channel, until destroyed. After the first few blocks, which may apply pending
// settings, every block runs under the allocation trap.
class AudioThreadRunner
{
public:
    explicit AudioThreadRunner (juce::AudioProcessor& processor, double sampleRate = 48000.0, int blockSize = 256);
    ~AudioThreadRunner();

    int getBlocks() const noexcept { return mBlocks.load(); }
    // Whether every output sample so far was finite.
    bool isOutputFinite() const noexcept { return ! mNonFinite.load(); }
    // Allocations made by the block callback after the first blocks.
    int getAllocations() const noexcept { return mAllocations.load(); }
    // Mutex locks taken by the block callback after the first blocks (the wrapper's callback lock
    // around it not counted).
    int getLocks() const noexcept { return mLocks.load(); }
    // The longest time one block callback took after the first blocks, waiting for the callback
    // lock included: how long the host's output stalled at most. rank 1 gives the second longest,
    // and so on up to the fourth (0 where fewer blocks ran): a wait the code makes at each of a few
    // changes shows in all of them, a stall a busy machine caused in one.
    double getLongestBlockMilliseconds (int rank = 0) const noexcept { return (double) mLongestBlockMicroseconds[(size_t) rank].load() / 1000.0; }
    static constexpr int rankedBlocks = 4;
    // Pumps the message loop until the thread has run the given number of further blocks.
    bool waitForBlocks (int further, int timeoutMilliseconds = 5000) const;

    AudioThreadRunner (const AudioThreadRunner&) = delete;
    AudioThreadRunner& operator= (const AudioThreadRunner&) = delete;

    static constexpr int warmUpBlocks = 4;

private:
    void _run();

    juce::AudioProcessor& mProcessor;
    const double mSampleRate;
    const int mBlockSize;
    juce::AudioBuffer<float> mBuffer;
    juce::MidiBuffer mMidi;
    std::atomic<bool> mStop { false };
    std::atomic<int> mBlocks { 0 };
    std::atomic<int> mAllocations { 0 };
    std::atomic<int> mLocks { 0 };
    std::atomic<bool> mNonFinite { false };
    std::array<std::atomic<long long>, rankedBlocks> mLongestBlockMicroseconds {};
    std::thread mThread;
};
} // namespace orbitone::test
