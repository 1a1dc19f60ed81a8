#pragma once

// When a run solver builds tables for a set of coefficients: only once the same set has been seen
// twice in a row, so coefficients that move from run to run (a glide) cost nothing but the compare.
// The solver checks first whether its tables fit (cheaply, in place) and says so with tablesFit;
// otherwise it asks seenTwice with the current set.
// Audio thread: no allocation, no lock.
template <typename CoefficientSet>
class QXVSettledTablesGate
{
public:
    // The solver's tables fit the coefficients it was just given.
    void tablesFit() noexcept { mSeenBuilt = true; }

    // Whether current was also the last set seen (and not one the tables fitted), so tables should
    // be built for it now; current becomes the last set seen.
    bool seenTwice (const CoefficientSet& current) noexcept
    {
        const bool seenLastTime = ! mSeenBuilt && mHasSeen && current == mSeen;
        mSeen = current;
        mHasSeen = true;
        mSeenBuilt = false;
        return seenLastTime;
    }

private:
    CoefficientSet mSeen {};
    bool mHasSeen = false;
    // The last coefficients seen were the tables' own (mSeen is not kept up to date then).
    bool mSeenBuilt = false;
};
