#pragma once

#include "QXVDSPInline.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// The vector types of the sample loops and the few operations on them, and the choice of a wider
// build of a loop on the processors that have it.
//
// A 256-bit vector passed to or returned from a function changes the function's calling convention
// between the baseline build and an AVX copy: vectors here go by reference only, and the helpers
// are forced inline.

// ORBITONE_TARGET_CLONES ("avx2") before a function builds a second copy of it for processors with
// that feature, chosen once when the plug-in is loaded. Sanitizer builds keep one copy: the loader
// runs the chooser before their runtime is up (ORBITONE_SANITIZED_BUILD, QXVDSPInline.h).
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(ORBITONE_SANITIZED_BUILD)
    #define ORBITONE_TARGET_CLONES(feature) __attribute__ ((target_clones (feature, "default")))
#else
    #define ORBITONE_TARGET_CLONES(feature)
#endif

// The lane loops that gain from 256-bit integer vectors (masks and countdowns beside the floats).
#define ORBITONE_AVX2_CLONES ORBITONE_TARGET_CLONES ("avx2")

namespace QXVLanes
{
typedef float Float2 __attribute__ ((vector_size (8)));
typedef float Float4 __attribute__ ((vector_size (16)));
typedef int Int4 __attribute__ ((vector_size (16)));
typedef float Float8 __attribute__ ((vector_size (32)));
typedef int Int8 __attribute__ ((vector_size (32)));
typedef double Double2 __attribute__ ((vector_size (16)));
typedef double Double4 __attribute__ ((vector_size (32)));
typedef long long Int64x4 __attribute__ ((vector_size (32)));

// Whether T is one of the vector types (a scalar otherwise).
template <typename T, typename = void>
struct IsVector : std::false_type
{
};
template <typename T>
struct IsVector<T, std::void_t<decltype (std::declval<T&>()[0])>> : std::bool_constant<! std::is_pointer_v<T> && ! std::is_array_v<T>>
{
};

// The element type of a vector type; a scalar type is its own.
template <typename T, bool = IsVector<T>::value>
struct ElementOf
{
    typedef T type;
};
template <typename T>
struct ElementOf<T, true>
{
    typedef std::decay_t<decltype (std::declval<T&>()[0])> type;
};

// The integer type of the same shape: int for float, Int4 for Float4, Int8 for Float8.
template <typename T>
struct IntLanesOf
{
    typedef int type;
};
template <>
struct IntLanesOf<Float4>
{
    typedef Int4 type;
};
template <>
struct IntLanesOf<Float8>
{
    typedef Int8 type;
};

// v in every lane (v itself for a scalar).
template <typename T>
QXV_DSP_INLINE void fill (T& out, typename ElementOf<T>::type v) noexcept
{
    if constexpr (IsVector<T>::value)
    {
        constexpr int lanes = (int) (sizeof (T) / sizeof (v));
        for (int k = 0; k < lanes; ++k)
            out[k] = v;
    }
    else
    {
        out = v;
    }
}

// A value converted lane by lane (truncating toward zero from floating point to integer), the
// plain cast for scalars.
template <typename To, typename From>
QXV_DSP_INLINE To convert (const From& v) noexcept
{
    if constexpr (IsVector<From>::value)
        return __builtin_convertvector (v, To);
    else
        return (To) v;
}

// |v| for float or a float vector (lane by lane: the sign bits cleared).
template <typename T>
QXV_DSP_INLINE T magnitude (const T& v) noexcept
{
    if constexpr (IsVector<T>::value)
        return (T) ((typename IntLanesOf<T>::type) v & 0x7fffffff);
    else
        return std::abs (v);
}

// Unaligned moves between memory and a vector.
template <typename V>
QXV_DSP_INLINE void load (V& v, const void* from) noexcept
{
    std::memcpy (&v, from, sizeof (V));
}

template <typename V>
QXV_DSP_INLINE void store (void* to, const V& v) noexcept
{
    std::memcpy (to, &v, sizeof (V));
}

// out = where mask is set a, else b; lane by lane for vectors (the mask a comparison's result),
// the plain choice for scalars.
template <typename V, typename Mask>
QXV_DSP_INLINE void select (V& out, const Mask& mask, const V& a, const V& b) noexcept
{
    if constexpr (IsVector<V>::value)
    {
        typedef std::decay_t<Mask> Bits;
        out = (V) (((Bits) a & mask) | ((Bits) b & ~mask));
    }
    else
    {
        out = mask ? a : b;
    }
}

// Whether every lane of a comparison's mask is set.
template <typename Mask>
QXV_DSP_INLINE bool all (const Mask& mask) noexcept
{
    constexpr int lanes = (int) (sizeof (Mask) / sizeof (mask[0]));
    auto every = mask[0];
    for (int k = 1; k < lanes; ++k)
        every &= mask[k];
    return every != 0;
}

// Whether any lane of a comparison's mask is set.
template <typename Mask>
QXV_DSP_INLINE bool any (const Mask& mask) noexcept
{
    constexpr int lanes = (int) (sizeof (Mask) / sizeof (mask[0]));
    bool some = false;
    for (int k = 0; k < lanes; ++k)
        some = some || mask[k] != 0;
    return some;
}
// Whether a value is +0 bit for bit (a silent state or sample; -0 is not).
template <typename T>
QXV_DSP_INLINE bool isPositiveZero (T v) noexcept
{
    return v == T (0) && ! std::signbit (v);
}

// Whether a run of samples is all +0 bit for bit (digital silence), many samples at a time.
QXV_DSP_INLINE bool allPositiveZeros (const float* x, int n) noexcept
{
    unsigned bits = 0;
    for (int i = 0; i < n; ++i)
    {
        unsigned v;
        std::memcpy (&v, x + i, sizeof (v));
        bits |= v;
    }
    return bits == 0;
}
} // namespace QXVLanes
