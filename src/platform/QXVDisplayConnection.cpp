// Only this file sees JUCE's X11 declarations (and the macros Xlib brings along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "QXVDisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>

// The C library's own dlsym, which the linker's --wrap=dlsym leaves under this name, and the stand-in the
// linker puts in its place. Weak: a program linked without the wrap (the fuzzers) leaves it unbound.
extern "C" void* __real_dlsym (void* handle, const char* name) __attribute__ ((weak));
extern "C" void* __wrap_dlsym (void* handle, const char* name);

namespace
{
using Lookup = void* (*) (void*, const char*);

// The C library's dlsym, found by its version where the wrapped name is not bound.
Lookup systemLookup()
{
    if (&__real_dlsym != nullptr)
        return &__real_dlsym;
    static const Lookup versioned = [] {
        for (const char* version : { "GLIBC_2.34", "GLIBC_2.2.5" })
            if (auto* found = dlvsym (RTLD_DEFAULT, "dlsym", version))
                return reinterpret_cast<Lookup> (found);
        return Lookup {};
    }();
    return versioned;
}

using OpenDisplay = ::Display* (*) (const char*);
std::atomic<OpenDisplay> systemOpenDisplay { nullptr };

::Display* openNamedDisplayOnly (const char* name)
{
    // JUCE asks for ":0.0" when DISPLAY is unset; only a display the host's environment names is opened.
    if (! QXVDisplayConnection::isDisplayNamed())
        return nullptr;
    const auto open = systemOpenDisplay.load();
    return open != nullptr ? open (name) : nullptr;
}
} // namespace

// Every dlsym call of the plug-in's code arrives here; all but the X library's display opener pass through
// unchanged.
extern "C" void* __wrap_dlsym (void* handle, const char* name)
{
    const auto lookup = systemLookup();
    void* symbol = lookup != nullptr ? lookup (handle, name) : nullptr;
    if (symbol != nullptr && name != nullptr && std::strcmp (name, "XOpenDisplay") == 0)
    {
        systemOpenDisplay.store (reinterpret_cast<OpenDisplay> (symbol));
        return reinterpret_cast<void*> (&openNamedDisplayOnly);
    }
    return symbol;
}

bool QXVDisplayConnection::isDisplayNamed()
{
    const char* name = std::getenv ("DISPLAY");
    return name != nullptr && *name != 0;
}

bool QXVDisplayConnection::canShowWindows()
{
    if (! isDisplayNamed())
        return false;
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
}
