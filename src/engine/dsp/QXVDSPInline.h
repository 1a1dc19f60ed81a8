#pragma once

// Per-sample steps of the blocks are forced inline, so the shifter core's sample loop is one
// function the compiler can schedule (and build for the processor it runs on) as a whole.
#if defined(__GNUC__)
    #define QXV_DSP_INLINE inline __attribute__ ((always_inline))
#else
    #define QXV_DSP_INLINE inline
#endif
