#pragma once

#include <string>
#include <vector>

namespace orbitone::test
{
// The online test program defines getaddrinfo itself, ahead of the C library's, so a test can see
// every host name handed to the resolver. Numeric addresses and "localhost" go on to the real
// resolver; any other name is recorded and answered "no such name" at once, so no test's query
// leaves the machine. Sanitizer builds intercept getaddrinfo themselves: there nothing is recorded.
namespace NameLookupRecorder
{
bool isActive();
void clear();
std::vector<std::string> names();
} // namespace NameLookupRecorder
} // namespace orbitone::test
