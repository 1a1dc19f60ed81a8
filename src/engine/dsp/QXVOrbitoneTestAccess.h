#pragma once

#include "QXVOrbitone.h"

// The one way into the shifter core's private state, for its tests and benchmarks: they set up and
// inspect the parts directly and switch the run solvers off to compare block processing with
// sample-by-sample processing. The effect node never uses it.
struct QXVOrbitoneTestAccess
{
    static auto& ramps (QXVOrbitone& core) noexcept { return core.mRamps; }
    static auto& settings (QXVOrbitone& core) noexcept { return core.mSettings; }
    static auto& shifter (QXVOrbitone& core) noexcept { return core.mShifter; }
    static auto& ampModulator (QXVOrbitone& core) noexcept { return core.mAmpModulator; }
    static auto& delay (QXVOrbitone& core) noexcept { return core.mDelay; }
    static auto& feedbackFilter (QXVOrbitone& core) noexcept { return core.mFeedbackFilter; }
    static bool& feedbackFilterActive (QXVOrbitone& core) noexcept { return core.mFeedbackFilterActive; }
    static auto& fmFilter (QXVOrbitone& core) noexcept { return core.mFMFilter; }
    static auto& fmOscillators (QXVOrbitone& core) noexcept { return core.mFMOscillators; }
    static auto& fmSignal (QXVOrbitone& core) noexcept { return core.mFMSignal; }
    static auto& lfos (QXVOrbitone& core) noexcept { return core.mLFOs; }
    static auto& noiseRandom (QXVOrbitone& core) noexcept { return core.mNoiseRandom; }

    // On (the default), settled filters and the FM signal are solved over whole runs; off, every
    // run steps exactly as processSample does.
    static bool& solveSettledFilters (QXVOrbitone& core) noexcept { return core.mSolveSettledFilters; }

    static void feedbackHook (QXVOrbitone& core, float& left, float& right) noexcept { core._feedbackHook (left, right); }
};
