#pragma once

// ORBITONE_TARGET_CLONES ("fma") before a function builds a second copy of it for processors with
// that feature, chosen once when the plug-in is loaded. Sanitizer builds keep one copy: the loader
// runs the chooser before their runtime is up.
#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define ORBITONE_SANITIZED_BUILD 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define ORBITONE_SANITIZED_BUILD 1
#endif

#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(ORBITONE_SANITIZED_BUILD)
    #define ORBITONE_TARGET_CLONES(feature) __attribute__ ((target_clones (feature, "default")))
#else
    #define ORBITONE_TARGET_CLONES(feature)
#endif
