#pragma once

#include "QXVDSPInline.h"

// What the run solvers share: tables worked out for one set of coefficients, and when to build
// them. Tables are built for a set only once the same set has been seen twice in a row, so
// coefficients that move from run to run (a glide) cost nothing but the compare.
// Audio thread: prepareTables allocates nothing and takes no lock.
template <typename CoefficientSet, typename Tables>
class QXVRunSolverBase
{
protected:
    // Makes the tables fit the present coefficients: fits (built) says, cheaply and in place, whether
    // the built set is the present one; otherwise current() gives the present set, and build (set,
    // tables) works out its tables where it has been seen twice in a row. False while the tables do
    // not fit.
    template <typename Fits, typename Current, typename Build>
    bool prepareTables (Fits&& fits, Current&& current, Build&& build) noexcept
    {
        if (mHasTables && fits (mBuilt))
        {
            mSeenBuilt = true;
            return true;
        }

        const CoefficientSet set = current();
        const bool seenLastTime = ! mSeenBuilt && mHasSeen && set == mSeen;
        mSeen = set;
        mHasSeen = true;
        mSeenBuilt = false;
        if (! seenLastTime)
            return false;
        build (set, mTables);
        mBuilt = set;
        mHasTables = true;
        mSeenBuilt = true;
        return true;
    }

    Tables mTables {};
    CoefficientSet mBuilt {};

private:
    bool mHasTables = false;
    CoefficientSet mSeen {};
    bool mHasSeen = false;
    // The last coefficients seen were the tables' own (mSeen is not kept up to date then).
    bool mSeenBuilt = false;
};
