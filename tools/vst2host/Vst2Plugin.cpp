/*
 * Hosts a VST2 plug-in for testing. The process-wide HostCallback answers every audioMaster call
 * the plug-in makes, building time info from its settings and samplePosition. It also records each
 * call's count, thread and details into a Log under a mutex, which callers read with takeLog or
 * peekLog. Vst2Library dlopens the plug-in file, resolves its entry point and hands it the static
 * audioMaster when creating an effect. Vst2Effect wraps the resulting AEffect, with flags so that
 * open, resume and suspend act only once and close suspends first.
 */
#include "Vst2Plugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace
{
// Kept per thread, so a process call on the audio thread does not make a concurrent call on
// another thread look like an audio-thread call.
thread_local bool tlsInProcess = false;
// Only Log::calls stops at this cap; the counts, thread counts and per-opcode lists keep growing
// after it is reached.
constexpr size_t MAX_LOGGED_CALLS = 10000; // per-block time queries would otherwise grow without bound
// The plug-in receives a pointer to this, which stays valid after the callback returns; the next
// get_time on the same thread overwrites it.
thread_local VstTimeInfo tlsTimeInfo {};

// A canDo query answers 1 for an exact, case-sensitive match with one of these and -1 for any
// other string.
const char* const HOST_CAN_DO[] { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                  "receiveVstMidiEvent", "supplyIdle", "sizeWindow", "startStopProcess" };
} // namespace

// While set, a thread's calls count as "audio", skip the other-thread hook and report the realtime
// process level.
void setInProcess (bool inProcess)
{
    tlsInProcess = inProcess;
}

HostCallback& HostCallback::get()
{
    // Built once, on first use. The static audioMaster carries no instance, so every plug-in
    // reports to this one. Until setHostThread runs, mHostThread matches no thread, so any call
    // outside a process call counts as "other".
    static HostCallback host;
    return host;
}

// What a host does when a plug-in reports an IO change: reads its latency, on whichever thread the
// report came. The plug-in's wrapper writes the field on the host's own thread (in resume), with
// nothing between the two: the interface gives the host no other way. ThreadSanitizer is told of
// this one read by name (tests/tsan-suppressions.txt), so every other race stays in view.
static __attribute__ ((noinline)) int readInitialDelayOnIOChanged (const AEffect& effect) { return effect.initialDelay; }

VstIntPtr VSTCALLBACK HostCallback::audioMaster (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                 void* ptr, float opt)
{
    // The plug-in holds only this plain function pointer, passed to it by
    // Vst2Library::createEffect.
    return get()._handle (effect, opcode, index, value, ptr, opt);
}

// Returns nullptr for opcodes not listed; callers then print the number instead, so opcode 99 is
// logged as "99".
const char* HostCallback::opcodeName (int opcode)
{
    switch (opcode)
    {
        case audioMasterAutomate:                    return "automate";
        case audioMasterVersion:                     return "version";
        case audioMasterCurrentId:                   return "current_id";
        case audioMasterIdle:                        return "idle";
        case audioMasterPinConnected:                return "pin_connected";
        case audioMasterWantMidi:                    return "want_midi";
        case audioMasterGetTime:                     return "get_time";
        case audioMasterProcessEvents:               return "process_events";
        case audioMasterIOChanged:                   return "io_changed";
        case audioMasterNeedIdle:                    return "need_idle";
        case audioMasterSizeWindow:                  return "size_window";
        case audioMasterGetSampleRate:               return "get_sample_rate";
        case audioMasterGetBlockSize:                return "get_block_size";
        case audioMasterGetInputLatency:             return "get_input_latency";
        case audioMasterGetOutputLatency:            return "get_output_latency";
        case audioMasterGetCurrentProcessLevel:      return "get_current_process_level";
        case audioMasterGetAutomationState:          return "get_automation_state";
        case audioMasterGetVendorString:             return "get_vendor_string";
        case audioMasterGetProductString:            return "get_product_string";
        case audioMasterGetVendorVersion:            return "get_vendor_version";
        case audioMasterVendorSpecific:              return "vendor_specific";
        case audioMasterCanDo:                       return "can_do";
        case audioMasterGetLanguage:                 return "get_language";
        case audioMasterGetDirectory:                return "get_directory";
        case audioMasterUpdateDisplay:               return "update_display";
        case audioMasterBeginEdit:                   return "begin_edit";
        case audioMasterEndEdit:                     return "end_edit";
        case audioMasterGetInputSpeakerArrangement:  return "get_input_speaker_arrangement";
        case audioMasterGetOutputSpeakerArrangement: return "get_output_speaker_arrangement";
        default:                                     return nullptr;
    }
}

HostCallback::Log HostCallback::takeLog()
{
    std::lock_guard<std::mutex> g (mLock);
    // A moved-from map or vector is left in a valid but unspecified state, so the reassignment
    // makes the next log start empty.
    Log result = std::move (mLog);
    mLog = Log();
    return result;
}

HostCallback::Log HostCallback::peekLog()
{
    std::lock_guard<std::mutex> g (mLock);
    // Copies the whole log, calls list included; peekSizeWindowRequests avoids this copy for
    // callers that poll.
    return mLog;
}

std::vector<std::pair<int, int>> HostCallback::peekSizeWindowRequests (size_t first)
{
    std::lock_guard<std::mutex> g (mLock);
    const auto& requests = mLog.sizeWindowRequests;
    // Clamping first keeps the start iterator in range: with 3 requests, first = 5 gives an empty
    // vector.
    return { requests.begin() + (std::ptrdiff_t) std::min (first, requests.size()), requests.end() };
}

void HostCallback::setOtherThreadHook (OtherThreadHook hook)
{
    std::lock_guard<std::mutex> g (mHookLock);
    // Kept under its own mutex, so swapping the hook never waits on call recording under mLock.
    mOtherThreadHook = std::move (hook);
}

VstIntPtr HostCallback::_handle (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The hook is copied under the lock and called outside it, so a blocking hook holds neither
    // mutex and runs before the answer and before anything is recorded.
    if (! tlsInProcess && std::this_thread::get_id() != mHostThread)
    {
        OtherThreadHook hook;
        {
            std::lock_guard<std::mutex> g (mHookLock);
            hook = mOtherThreadHook;
        }
        if (hook)
            hook (opcode);
    }

    // Opcodes not handled below answer 0.
    VstIntPtr result = 0;
    const char* text = nullptr;

    switch (opcode)
    {
        case audioMasterVersion:
            result = settings.hostVersion;
            break;

        case audioMasterGetTime:
        {
            if (! settings.provideTime)
                break;

            // Each thread gets its own copy, so a reader never sees one half-updated.
            auto& ti = tlsTimeInfo;
            // Reset on every query, so flags from an earlier answer, such as tempo, never carry
            // over.
            ti = VstTimeInfo {};
            ti.samplePos = (double) samplePosition.load();
            ti.sampleRate = settings.sampleRate;
            // Taken from the monotonic steady clock, not wall-clock time.
            ti.nanoSeconds = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
            ti.flags = kVstNanosValid;

            if (settings.tempoValid)
            {
                ti.tempo = settings.tempo;
                // Quarter notes since the start, with a fixed 4/4 bar: samplePos 96000 at 48000 Hz
                // and tempo 120 gives 2 s × 2 beats/s = 4.0, so barStartPos = floor(4/4) × 4 = 4;
                // at ppqPos 5.5 the bar still starts at 4.
                ti.ppqPos = ti.samplePos / settings.sampleRate * settings.tempo / 60.0;
                ti.barStartPos = std::floor (ti.ppqPos / 4.0) * 4.0;
                ti.timeSigNumerator = 4;
                ti.timeSigDenominator = 4;
                ti.flags |= kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
            }

            if (settings.playing)
                ti.flags |= kVstTransportPlaying;

            // When provideTime is off, the break above leaves result at 0, meaning no time info.
            result = (VstIntPtr) &ti;
            break;
        }

        // Accepted with 1 but otherwise ignored here; their arguments are only recorded below.
        case audioMasterIOChanged:
        case audioMasterSizeWindow:
        case audioMasterUpdateDisplay:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            result = 1;
            break;

        case audioMasterGetSampleRate:
            // The rate is truncated to an integer, as the return type requires.
            result = (VstIntPtr) settings.sampleRate;
            break;

        case audioMasterGetBlockSize:
            result = settings.blockSize;
            break;

        case audioMasterGetCurrentProcessLevel:
            // A plug-in's own thread gets the user level too, since only tlsInProcess decides.
            result = tlsInProcess ? kVstProcessLevelRealtime : kVstProcessLevelUser;
            break;

        case audioMasterGetAutomationState:
            result = kVstAutomationOff;
            break;

        case audioMasterGetVendorString:
        case audioMasterGetProductString:
            if (ptr != nullptr)
            {
                // Copies at most kVstMaxVendorStrLen - 1 bytes; both literals are shorter, so the
                // terminator is copied as well.
                std::strncpy ((char*) ptr, opcode == audioMasterGetVendorString ? "Orbitone Tools" : "vst2host",
                              kVstMaxVendorStrLen - 1);
                result = 1;
            }
            break;

        case audioMasterGetVendorVersion:
            result = 1000;
            break;

        case audioMasterCanDo:
            if (ptr != nullptr)
            {
                // Kept so the query string reaches the canDo log and the call line below.
                text = (const char*) ptr;
                result = -1;
                // Scans every entry without stopping; any match turns -1 into 1.
                for (auto* canDo : HOST_CAN_DO)
                    if (std::strcmp (canDo, text) == 0)
                        result = 1;
            }
            break;

        default:
            break;
    }

    // Recording is serialised, so concurrent calls from the audio, host and other threads each
    // append whole entries.
    std::lock_guard<std::mutex> g (mLock);
    ++mLog.counts[opcode];

    // Inside a process call, a thread counts as "audio" even if it is the host thread.
    const char* thread = tlsInProcess ? "audio" : std::this_thread::get_id() == mHostThread ? "host" : "other";
    ++mLog.threadCounts[thread];
    // With time and process-level queries left out, any entry here is some other call made while
    // processing.
    if (tlsInProcess && opcode != audioMasterGetTime && opcode != audioMasterGetCurrentProcessLevel)
    {
        const char* callName = opcodeName (opcode);
        mLog.audioThreadCalls.emplace_back (callName != nullptr ? callName : std::to_string (opcode));
    }
    if (opcode == audioMasterIOChanged)
        mLog.ioChangedThreads.emplace_back (thread);

    switch (opcode)
    {
        case audioMasterAutomate:  mLog.automations.push_back ({ index, opt }); break;
        case audioMasterBeginEdit: mLog.beginEdits.push_back (index); break;
        case audioMasterEndEdit:   mLog.endEdits.push_back (index); break;
        case audioMasterSizeWindow: mLog.sizeWindowRequests.emplace_back (index, (int) value); break;
        // Records -1 when the call carries no effect.
        case audioMasterIOChanged: mLog.ioChangedDelays.push_back (effect != nullptr ? readInitialDelayOnIOChanged (*effect) : -1); break;
        case audioMasterCanDo:
            if (text != nullptr)
                mLog.canDoQueries.emplace_back (text, (int) result);
            break;
        default: break;
    }

    // Everything above is recorded even after the cap; only the formatted line is dropped.
    if (mLog.calls.size() >= MAX_LOGGED_CALLS)
        return result;

    char line[256];
    const char* name = opcodeName (opcode);
    // Formats name,index,value,opt, plus ",text" for canDo, as in "automate,3,0,0.5". The
    // to_string temporary lives until the statement ends, so its c_str stays valid; lines over 255
    // characters are cut.
    std::snprintf (line, sizeof (line), "%s,%d,%lld,%g%s%s", name != nullptr ? name : std::to_string (opcode).c_str(),
                   (int) index, (long long) value, (double) opt, text != nullptr ? "," : "", text != nullptr ? text : "");
    mLog.calls.emplace_back (line);

    return result;
}

//==============================================================================
Vst2Library::~Vst2Library()
{
    // The effect's code lives in this library, so effects from it must be closed first; release()
    // keeps the library loaded instead.
    unload();
}

bool Vst2Library::load (const std::string& path, const std::string& entryName, std::string& error)
{
    // Drops any library loaded earlier, so one object can be reloaded.
    unload();

    // A name without a slash would make dlopen search the library path instead of the file given.
    const std::string file = path.find ('/') == std::string::npos ? "./" + path : path;

    // Checks the file first, so a missing file gets its own message rather than dlerror's.
    if (FILE* f = std::fopen (file.c_str(), "rb"))
        std::fclose (f);
    else
    {
        error = "plug-in file not found or unreadable: " + path;
        return false;
    }

    // RTLD_NOW resolves all symbols now, so a missing one fails here rather than mid-processing;
    // RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
    mHandle = dlopen (file.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (mHandle == nullptr)
    {
        const char* why = dlerror();
        error = std::string ("cannot load plug-in: ") + (why != nullptr ? why : path);
        return false;
    }

    // Clears any pending error left from earlier dl calls before the lookup.
    dlerror();
    mEntry = reinterpret_cast<Entry> (dlsym (mHandle, entryName.c_str()));

    if (mEntry == nullptr)
    {
        error = "plug-in has no entry point '" + entryName + "': " + path;
        // A failed lookup leaves the object empty, as if never loaded.
        unload();
        return false;
    }

    return true;
}

void Vst2Library::unload()
{
    if (mHandle != nullptr)
        dlclose (mHandle);

    mHandle = nullptr;
    mEntry = nullptr;
}

AEffect* Vst2Library::createEffect() const
{
    // Gives nullptr when nothing is loaded; each call asks the entry point for a new effect.
    return mEntry != nullptr ? mEntry (&HostCallback::audioMaster) : nullptr;
}

//==============================================================================
VstIntPtr Vst2Effect::dispatch (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    // mEffect is not checked; it is null after close, so no dispatch may follow close.
    return mEffect->dispatcher (mEffect, opcode, index, value, ptr, opt);
}

std::string Vst2Effect::getString (VstInt32 opcode, VstInt32 index) const
{
    // Far larger than any VST2 string field: plug-ins are known to overrun the nominal sizes.
    char buffer[1024] {};
    // The buffer starts zeroed, so a plug-in that writes nothing yields an empty string.
    dispatch (opcode, index, 0, buffer, 0.0f);
    // Ends the string even if the plug-in filled the whole buffer.
    buffer[sizeof (buffer) - 1] = 0;
    return buffer;
}

std::string Vst2Effect::uniqueIdText() const
{
    std::string s;
    // Takes the ID's bytes from high to low: 0x41424344 gives "ABCD", and any byte outside
    // printable ASCII becomes '?'.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = (char) ((mEffect->uniqueID >> shift) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

void Vst2Effect::open()
{
    // Opens only once; mOpen is set either way.
    if (! mOpen)
        dispatch (effOpen);
    mOpen = true;
}

void Vst2Effect::close()
{
    // A resumed plug-in gets stop-process and mains-off before closing; otherwise this does
    // nothing.
    suspend();

    // effClose also frees the effect: it must be the last call.
    dispatch (effClose);
    mOpen = false;
    mEffect = nullptr;
}

void Vst2Effect::setup (double sampleRate, int maxBlockSize, bool doublePrecision)
{
    // The rate goes in the float argument; block size and precision go in the value argument.
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, maxBlockSize);
    dispatch (effSetProcessPrecision, 0, doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32);
}

void Vst2Effect::resume()
{
    if (mResumed)
        return;

    // Mains go on before processing starts; suspend undoes these steps in reverse.
    dispatch (effMainsChanged, 0, 1);
    dispatch (effStartProcess);
    mResumed = true;
}

void Vst2Effect::suspend()
{
    if (! mResumed)
        return;

    dispatch (effStopProcess);
    dispatch (effMainsChanged, 0, 0);
    mResumed = false;
}

float Vst2Effect::getParameter (int index) const
{
    // Calls the effect's function directly, not through the dispatcher.
    return mEffect->getParameter (mEffect, index);
}

void Vst2Effect::setParameter (int index, float value) const
{
    // Writes through the effect's own function, not through the dispatcher.
    mEffect->setParameter (mEffect, index, value);
}
