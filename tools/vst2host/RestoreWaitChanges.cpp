/*
 * Runs a polling thread beside an effSetChunk call on the caller's thread. The thread polls
 * effGetChunk until it returns the pending chunk, then applies the changes and reads the chunk
 * once more, recording everything in mOutcome. The caller sets mRestoreReturned through finish or
 * the destructor. That flag stops the polling and, read at the end, tells whether the work
 * happened while effSetChunk was still waiting.
 */
#include "RestoreWaitChanges.h"

#include <chrono>
#include <cstring>

namespace
{
// Only a plug-in that never holds the chunk as pending comes this far.
constexpr auto PENDING_BOUND = std::chrono::seconds (60);
} // namespace

// mThread is the last member declared, so every member that run reads is built before the thread
// starts.
RestoreWaitChanges::RestoreWaitChanges (const Vst2Effect& fx, std::string chunk, bool presetChunk, std::vector<Change> changes)
    : mFx (fx), mChunk (std::move (chunk)), mPresetChunk (presetChunk), mChanges (std::move (changes)), mThread ([this] { run(); })
{
}

RestoreWaitChanges::~RestoreWaitChanges()
{
    // Ends the polling loop so the join does not wait out the whole bound.
    mRestoreReturned = true;
    if (mThread.joinable())
        mThread.join();
}

RestoreWaitChanges::Outcome RestoreWaitChanges::finish()
{
    mRestoreReturned = true;
    if (mThread.joinable())
        mThread.join();
    return mOutcome;
}

bool RestoreWaitChanges::answersWithThePendingChunk()
{
    void* data = nullptr;
    const auto size = mFx.dispatch (effGetChunk, mPresetChunk ? 1 : 0, 0, &data);
    ++mOutcome.polls;
    // The size is compared first, so the bytes are read only when they can be the pending chunk.
    return size == (VstIntPtr) mChunk.size() && data != nullptr && std::memcmp (data, mChunk.data(), mChunk.size()) == 0;
}

void RestoreWaitChanges::run()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + PENDING_BOUND;
    while (! mRestoreReturned.load() && std::chrono::steady_clock::now() < giveUpAt)
    {
        if (answersWithThePendingChunk())
        {
            mOutcome.pendingSeen = true;
            break;
        }
        // A 1 ms pause between polls.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // If the pending chunk was never seen, no change is made and insideWait stays false.
    if (! mOutcome.pendingSeen)
        return;

    for (const auto& change : mChanges)
    {
        if (change.isText)
            mFx.dispatch (effString2Parameter, change.index, 0, const_cast<char*> (change.text.c_str()));
        else
            mFx.setParameter (change.index, change.value);
        mOutcome.valuesAfter.emplace_back (change.index, mFx.getParameter (change.index));
    }

    void* data = nullptr;
    const auto size = mFx.dispatch (effGetChunk, mPresetChunk ? 1 : 0, 0, &data);
    if (size > 0 && data != nullptr)
        mOutcome.savedMeanwhile.assign (static_cast<const char*> (data), (size_t) size);

    // Read after all changes and the final chunk request, so true means all of them happened while
    // effSetChunk waited.
    mOutcome.insideWait = ! mRestoreReturned.load();
}
