#pragma once

// Which sanitizer a test build runs under. gcc and clang announce them differently.
#if defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define ORBITONE_ASAN_BUILD 1
    #endif
    #if __has_feature(thread_sanitizer)
        #define ORBITONE_TSAN_BUILD 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__) && ! defined(ORBITONE_ASAN_BUILD)
    #define ORBITONE_ASAN_BUILD 1
#endif
#if defined(__SANITIZE_THREAD__) && ! defined(ORBITONE_TSAN_BUILD)
    #define ORBITONE_TSAN_BUILD 1
#endif

// The same as a value, for tests that skip themselves in a sanitizer build: an `if` on it keeps the
// rest of the test compiled (and free of unreachable-code warnings) in every build.
#if defined(ORBITONE_ASAN_BUILD)
constexpr bool ASAN_BUILD = true;
#else
constexpr bool ASAN_BUILD = false;
#endif

// How many times longer than the optimised build a sanitizer build may take over the same work:
// time allowances in the tests scale by it.
#if defined(ORBITONE_ASAN_BUILD) || defined(ORBITONE_TSAN_BUILD)
constexpr double SANITIZER_SLOWDOWN = 4.0;
#else
constexpr double SANITIZER_SLOWDOWN = 1.0;
#endif
