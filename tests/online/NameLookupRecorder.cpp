#include "NameLookupRecorder.h"

#include "support/SanitizerBuild.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <strings.h>

namespace
{
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& recorded()
{
    static std::vector<std::string> names;
    return names;
}

bool isNumericOrLocal (const char* node)
{
    in6_addr any {};
    return strcasecmp (node, "localhost") == 0 || inet_pton (AF_INET, node, &any) == 1 || inet_pton (AF_INET6, node, &any) == 1;
}
} // namespace

#if ! defined(ORBITONE_ASAN_BUILD) && ! defined(ORBITONE_TSAN_BUILD)
extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    using Resolver = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Resolver> (dlsym (RTLD_NEXT, "getaddrinfo"));

    if (node != nullptr && ! isNumericOrLocal (node))
    {
        {
            const std::lock_guard<std::mutex> guard (lock());
            recorded().emplace_back (node);
        }
        return EAI_NONAME;
    }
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
    const std::lock_guard<std::mutex> guard (lock());
    recorded().clear();
}

std::vector<std::string> names()
{
    const std::lock_guard<std::mutex> guard (lock());
    return recorded();
}
} // namespace orbitone::test::NameLookupRecorder
