#pragma once

#include "Vst2Plugin.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A second host thread that changes parameters while effSetChunk still waits on another thread, as a
// host's automation or its own editor does while a project loads. It waits until the plug-in holds
// the chunk as pending (effGetChunk answers with the chunk given, byte for byte), makes its changes
// in order, asks for the chunk once more (what a save meanwhile holds) and notes whether effSetChunk
// was still waiting when all that was done.
//
// The bytes of an answer that is not the pending chunk are never read: the effSetChunk under way may
// free them at any time. An answer is compared only when its size is the given chunk's, so the
// chunk given must have a size no state of the plug-in's own has (trailing bytes after its text do).
class RestoreWaitChanges
{
public:
    struct Change
    {
        int index = 0;
        float value = 0.0f;    // setParameter
        std::string text;      // effString2Parameter, when isText
        bool isText = false;
    };

    struct Outcome
    {
        bool pendingSeen = false;
        bool insideWait = false;
        long long polls = 0;
        std::vector<std::pair<int, float>> valuesAfter; // each changed parameter, read after its change
        std::string savedMeanwhile;
    };

    // Starts the thread: call right before effSetChunk.
    RestoreWaitChanges (const Vst2Effect& fx, std::string chunk, bool presetChunk, std::vector<Change> changes);
    ~RestoreWaitChanges();

    // Call as soon as effSetChunk has returned; waits for the thread to end.
    Outcome finish();

    RestoreWaitChanges (const RestoreWaitChanges&) = delete;
    RestoreWaitChanges& operator= (const RestoreWaitChanges&) = delete;

private:
    void run();
    bool answersWithThePendingChunk();

    const Vst2Effect& mFx;
    const std::string mChunk;
    const bool mPresetChunk;
    const std::vector<Change> mChanges;
    std::atomic<bool> mRestoreReturned { false };
    Outcome mOutcome;
    std::thread mThread;
};
