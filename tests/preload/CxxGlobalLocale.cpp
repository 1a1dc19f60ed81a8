// Preloaded into the host tool (LD_PRELOAD): sets the C++ global locale, and with it the C library's,
// to $ORBITONE_CXX_LOCALE before the host's main and before any plug-in is loaded, as hosts that
// run in their user's locale do.
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <stdexcept>

__attribute__ ((constructor)) static void setProcessLocale()
{
    const char* name = std::getenv ("ORBITONE_CXX_LOCALE");
    if (name == nullptr || *name == '\0')
        return;
    try
    {
        std::locale::global (std::locale (name));
        std::fprintf (stderr, "preload: std::locale::global (%s)\n", name);
    }
    catch (const std::runtime_error&)
    {
        std::fprintf (stderr, "preload: no locale %s\n", name);
    }
}
