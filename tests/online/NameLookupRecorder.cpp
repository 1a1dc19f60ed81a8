/*
 * Keeps the lookup state in one leaked object behind one mutex, shared by the getaddrinfo override
 * and the control functions. The override records each intercepted name and, when a delay is set,
 * waits on a condition variable with a deadline, counted in inProgress meanwhile.
 * setLookupDelayMilliseconds changes the delay and wakes the waiters to recheck it.
 */
#include "NameLookupRecorder.h"

#include "support/SanitizerBuild.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <strings.h>

namespace
{
// A lookup the transfer has given up on goes on in the resolver's own thread, possibly past the end
// of the program's static objects: the state is never destroyed.
struct Recorder
{
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::string> names;
    int delayMilliseconds = 0;
    int inProgress = 0;
};

Recorder& recorder()
{
    static auto* instance = new Recorder();
    return *instance;
}
} // namespace

#if ! defined(ORBITONE_ASAN_BUILD) && ! defined(ORBITONE_TSAN_BUILD)
namespace
{
// in6_addr is large enough for either family's result, so one buffer serves both parses.
bool isNumericOrLocal (const char* node)
{
    in6_addr any {};
    return strcasecmp (node, "localhost") == 0 || inet_pton (AF_INET, node, &any) == 1 || inet_pton (AF_INET6, node, &any) == 1;
}
} // namespace

extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    using Resolver = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
    // RTLD_NEXT finds the next definition after this one in lookup order; it is resolved once, on
    // first use.
    static const auto real = reinterpret_cast<Resolver> (dlsym (RTLD_NEXT, "getaddrinfo"));

    if (node != nullptr && ! isNumericOrLocal (node))
    {
        auto& state = recorder();
        std::unique_lock<std::mutex> lock (state.mutex);
        state.names.emplace_back (node);
        if (state.delayMilliseconds > 0)
        {
            ++state.inProgress;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (state.delayMilliseconds);
            // The wait ends at its own deadline or when the delay is set to 0; a new nonzero delay
            // wakes it only to go on waiting until the original deadline.
            state.answered.wait_until (lock, until, [&state] { return state.delayMilliseconds == 0; });
            --state.inProgress;
        }
        return EAI_NONAME;
    }
    // Null nodes, numeric addresses and localhost reach the real resolver; EAI_FAIL when it was
    // not found.
    return real != nullptr ? real (node, service, hints, result) : EAI_FAIL;
}
#endif

namespace orbitone::test::NameLookupRecorder
{
bool isActive()
{
#if defined(ORBITONE_ASAN_BUILD) || defined(ORBITONE_TSAN_BUILD)
    return false;
#else
    return true;
#endif
}

void clear()
{
    const std::lock_guard<std::mutex> guard (recorder().mutex);
    recorder().names.clear();
}

std::vector<std::string> names()
{
    const std::lock_guard<std::mutex> guard (recorder().mutex);
    return recorder().names;
}

void setLookupDelayMilliseconds (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (recorder().mutex);
    recorder().delayMilliseconds = milliseconds;
    recorder().answered.notify_all();
}

int lookupsInProgress()
{
    const std::lock_guard<std::mutex> guard (recorder().mutex);
    return recorder().inProgress;
}
} // namespace orbitone::test::NameLookupRecorder
