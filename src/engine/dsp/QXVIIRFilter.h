#pragma once

#include "QXVDSPInline.h"

#include "QXVIIRCoefficients.h"
#include "QXVSampleRules.h"

#include <cmath>

// One channel of a biquad in transposed direct form II, double precision. It reads the
// coefficient set it points at, so its owner can recompute the set in place.
class QXVIIRFilter
{
public:
    QXVIIRFilter() = default;
    explicit QXVIIRFilter (const QXVIIRCoefficients* coefficients) noexcept : mCoefficients (coefficients) {}

    void setCoefficients (const QXVIIRCoefficients* coefficients) noexcept { mCoefficients = coefficients; }
    const QXVIIRCoefficients* getCoefficients() const noexcept { return mCoefficients; }

    void reset() noexcept
    {
        mS1 = 0.0;
        mS2 = 0.0;
    }

    // Audio thread: no allocation, no locks.
    QXV_DSP_INLINE float processSample (float input) noexcept
    {
        const auto& c = *mCoefficients;

        // A state built for the other order would ring out as a click: start clean.
        if (c.order != mLastOrder)
        {
            mLastOrder = c.order;
            reset();
        }

        double y, n1, n2;
        QXVSampleRules::biquadStep (c.b0, c.b1, c.b2, c.a1, c.a2, (double) input, mS1, mS2, y, n1, n2);
        mS1 = n1;
        mS2 = n2;

        // One test on the usual path: a state that decays towards denormal numbers (which cost many
        // times a normal operation where the owner has not turned them off; far below audibility it
        // is simply zero), or one that is no longer finite (non-finite input or an overflow must
        // not stay in the recursion for ever), takes the rare branch. Both states go together: at
        // low cutoffs they nearly cancel, and zeroing one alone would inject energy.
        const double size = std::abs (mS1) + std::abs (mS2);
        if (! (size >= DENORMAL_GUARD && size <= MAX_STATE))
        {
            const bool finite = std::isfinite (size) && std::isfinite (y);
            reset();
            if (! finite)
                return 0.0f;
        }
        const auto out = (float) y;
        return std::isfinite (out) ? out : 0.0f;
    }

    // -600 dB: far below any float output, far above the double denormal range.
    static constexpr double DENORMAL_GUARD = 1.0e-30;
    // Far beyond any state a float signal can build, far below the double overflow.
    static constexpr double MAX_STATE = 1.0e200;

    const QXVIIRCoefficients* mCoefficients = nullptr;
    double mS1 = 0.0;
    double mS2 = 0.0;
    int mLastOrder = 2;
};
