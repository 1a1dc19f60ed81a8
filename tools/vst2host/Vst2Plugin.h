#pragma once

#include "pluginterfaces/vst2.x/aeffectx.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Marks the calling thread as the audio thread (for audioMasterGetCurrentProcessLevel).
void setInProcess (bool inProcess);

// What the host answers through its audioMaster callback, and what it records of the calls.
// One host per process; the callback may arrive on any thread (the plug-in's own message thread
// included), so recording is locked.
class HostCallback
{
public:
    struct Settings
    {
        VstIntPtr hostVersion = 2400;
        double sampleRate = 48000.0;
        int blockSize = 512;
        bool provideTime = true;
        bool tempoValid = false;
        double tempo = 120.0;
        bool playing = false;
    };

    struct Automation
    {
        int index;
        float value;
    };

    static HostCallback& get();

    static VstIntPtr VSTCALLBACK audioMaster (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);

    Settings settings;

    // Position of the next processed block, read by audioMasterGetTime.
    std::atomic<long long> samplePosition { 0 };

    struct Log
    {
        std::map<int, int> counts;
        std::vector<Automation> automations;
        std::vector<int> beginEdits;
        std::vector<int> endEdits;
        std::vector<int> ioChangedDelays; // initialDelay as seen when each IO change arrived
        std::vector<std::pair<std::string, int>> canDoQueries;
        // The width and height of every audioMasterSizeWindow, in order (calls stops growing).
        std::vector<std::pair<int, int>> sizeWindowRequests;
        std::vector<std::string> calls; // every call, in order
        // The thread of every call: "audio" (inside a process call), "host" (the thread that
        // loaded the plug-in) or "other" (a thread of the plug-in's own, e.g. its message thread).
        std::map<std::string, long long> threadCounts;
        // Calls made from inside a process call, other than those meant for it (time, process level).
        std::vector<std::string> audioThreadCalls;
        std::vector<std::string> ioChangedThreads;
    };

    // Marks the calling thread as the host's own; call before loading the plug-in.
    void setHostThread() { mHostThread = std::this_thread::get_id(); }

    // Called first for every call that arrives on a thread of the plug-in's own (neither the host's
    // nor inside a process call), before the answer; it may block, as the answer of a host that
    // takes a lock its own thread holds does. Empty: none.
    using OtherThreadHook = std::function<void (VstInt32 opcode)>;
    void setOtherThreadHook (OtherThreadHook hook);

    Log takeLog();
    Log peekLog();
    // The log's size-window requests from the given one on: a host following them needs no copy of
    // the rest of the log.
    std::vector<std::pair<int, int>> peekSizeWindowRequests (size_t first);

    static const char* opcodeName (int opcode);

private:
    VstIntPtr _handle (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    std::mutex mLock;
    Log mLog;
    std::thread::id mHostThread;
    std::mutex mHookLock;
    OtherThreadHook mOtherThreadHook;
};

// A loaded plug-in library and its entry point.
class Vst2Library
{
public:
    using Entry = AEffect* (*) (audioMasterCallback);

    ~Vst2Library();

    bool load (const std::string& path, const std::string& entryName, std::string& error);
    void unload();
    void release() { mHandle = nullptr; mEntry = nullptr; } // leave the library loaded for good
    AEffect* createEffect() const;

private:
    void* mHandle = nullptr;
    Entry mEntry = nullptr;
};

// Thin helpers over an effect's dispatcher.
class Vst2Effect
{
public:
    explicit Vst2Effect (AEffect* effect) : mEffect (effect) {}

    AEffect* raw() const { return mEffect; }

    VstIntPtr dispatch (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const;
    std::string getString (VstInt32 opcode, VstInt32 index = 0) const;
    std::string uniqueIdText() const;

    void open();
    void close();
    void setup (double sampleRate, int maxBlockSize, bool doublePrecision);
    void resume();
    void suspend();

    float getParameter (int index) const;
    void setParameter (int index, float value) const;

private:
    AEffect* mEffect;
    bool mOpen = false;
    bool mResumed = false;
};
