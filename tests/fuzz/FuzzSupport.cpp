#include "FuzzSupport.h"

#include <utility>

namespace
{
void (*teardownAtExit)() = nullptr;
} // namespace

void orbitone::fuzz::setTeardownAtExit (void (*teardown)()) noexcept { teardownAtExit = teardown; }

// The fuzz targets are linked with -Wl,--wrap=exit: every call of exit() comes here first.
extern "C" [[noreturn]] void __real_exit (int status);
extern "C" [[noreturn]] void __wrap_exit (int status);

extern "C" void __wrap_exit (int status)
{
    if (auto* teardown = std::exchange (teardownAtExit, nullptr))
        teardown();
    __real_exit (status);
}
