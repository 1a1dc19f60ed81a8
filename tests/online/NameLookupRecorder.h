#pragma once

#include <string>
#include <vector>

namespace orbitone::test
{
// The online test program defines getaddrinfo itself, ahead of the C library's, so a test can see
// every host name handed to the resolver. Numeric addresses and "localhost" go on to the real
// resolver; any other name is recorded and answered "no such name", at once or, in the slow mode,
// after a delay, so no test's query leaves the machine. Sanitizer builds intercept getaddrinfo
// themselves: there nothing is recorded.
namespace NameLookupRecorder
{
bool isActive();
void clear();
std::vector<std::string> names();

// Every recorded name is answered only after this long (0: at once). Setting 0 also answers the
// lookups waiting now, so a test can end its slow lookups when it is done.
void setLookupDelayMilliseconds (int milliseconds);
// Lookups of recorded names that have not been answered yet.
int lookupsInProgress();

// Slow lookups for the life of the object.
struct SlowLookups
{
    explicit SlowLookups (int milliseconds) { setLookupDelayMilliseconds (milliseconds); }
    ~SlowLookups() { setLookupDelayMilliseconds (0); }
    SlowLookups (const SlowLookups&) = delete;
    SlowLookups& operator= (const SlowLookups&) = delete;
};
} // namespace NameLookupRecorder
} // namespace orbitone::test
