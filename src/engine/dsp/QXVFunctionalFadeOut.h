#pragma once

#include "QXVDSPBase.h"

// A stereo fade with four states: open (passes audio), fading out, silent, and fading in (after an
// optional start delay of silence). Owners start a fade with startFadeOut / startFadeIn, or by
// choosing the mode and clearing mCounter themselves.
//
//   state        mFadingOut  mSilent
//   open         false       false
//   fading out   true        false
//   silent       true        true
//   fading in    false       true
class QXVFunctionalFadeOut : public QXVDSPBase<0>
{
public:
    // Audio thread: fades a stereo block in place. Non-finite samples come out as 0.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Open, fading out or fading in: fade out from full level. Silent: stays silent.
    void startFadeOut() noexcept;
    // Fading out, silent or fading in: fade in from silence (after the start delay). Open: stays open.
    void startFadeIn() noexcept;

    bool isOpen() const noexcept { return ! mFadingOut && ! mSilent; }
    bool isSilent() const noexcept { return mFadingOut && mSilent; }
    bool isFadingOut() const noexcept { return mFadingOut && ! mSilent; }
    bool isFadingIn() const noexcept { return ! mFadingOut && mSilent; }

    // Fade length in whole samples at the prepared rate.
    int getFadeLength() const noexcept { return (int) (mFadeTime * mSampleRate); }

    bool mSilent = false;
    bool mFadingOut = false;
    // Raised when a fade-out completes, lowered when a fade-in completes.
    bool mFadeFinished = false;
    int mCounter = 0;
    float mFadeTime = 0.04f;
    // Samples of silence before a fade-in starts rising.
    int mFadeInDelay = 0;
};
