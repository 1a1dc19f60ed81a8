#pragma once

// The processor's stereo output fade. Four states held in two flags and a counter:
// open (fade-in, not engaged), fading out (fade-out, not engaged), silent (fade-out, engaged),
// fading in (fade-in, engaged).
class QXVFunctionalFadeOut
{
public:
    enum class Direction
    {
        FadeIn,
        FadeOut
    };

    void prepareToPlay (float sampleRate, float blockSize);
    // Audio thread.
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Callers hold the processor's callback lock.
    void startFadeOut() noexcept;
    void startFadeIn() noexcept;

    bool isOpen() const noexcept { return mDirection == Direction::FadeIn && ! mEngaged; }
    bool isSilent() const noexcept { return mDirection == Direction::FadeOut && mEngaged; }
    int getFadeLength() const noexcept { return (int) (mFadeTime * mSampleRate); }

    float mFadeTime = 0.04f;
    float mSampleRate = 44100.0f;
    float mHalfSampleRate = 22050.0f;
    float mBlockSize = 0.0f;
    bool mPrepared = false;
    Direction mDirection = Direction::FadeIn;
    bool mEngaged = false;
    int mCounter = 0;
    int mFadeInStartDelay = 0;
    bool mFadeOutFinished = false;

private:
    float _nextGain (int length) noexcept;
};
