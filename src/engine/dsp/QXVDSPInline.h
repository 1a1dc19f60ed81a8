#pragma once

// Set in an AddressSanitizer or ThreadSanitizer build.
#if defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define ORBITONE_SANITIZED_BUILD 1
    #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define ORBITONE_SANITIZED_BUILD 1
#endif

// Per-sample steps of the blocks are forced inline, so the shifter core's sample loop is one
// function the compiler can schedule (and build for the processor it runs on) as a whole.
// Sanitizer builds leave the choice to the compiler: instrumenting that one huge function took
// minutes to compile, for a loop that is not timed there.
#if defined(__GNUC__) && ! defined(ORBITONE_SANITIZED_BUILD)
    #define QXV_DSP_INLINE inline __attribute__ ((always_inline))
#else
    #define QXV_DSP_INLINE inline
#endif

// The same for a lambda of a sample loop (written after its parameter list): a lambda used in
// two loops is otherwise not inlined, and the states it captures would live in memory.
#if defined(__GNUC__)
    #define QXV_DSP_INLINE_LAMBDA __attribute__ ((always_inline))
#else
    #define QXV_DSP_INLINE_LAMBDA
#endif

// Branch hints for the sample loops: the rare paths (overflow recovery, out-of-range phases) are laid
// out away from the hot one.
#if defined(__GNUC__)
    #define QXV_LIKELY(condition) __builtin_expect (! ! (condition), 1)
    #define QXV_UNLIKELY(condition) __builtin_expect (! ! (condition), 0)
#else
    #define QXV_LIKELY(condition) (condition)
    #define QXV_UNLIKELY(condition) (condition)
#endif
