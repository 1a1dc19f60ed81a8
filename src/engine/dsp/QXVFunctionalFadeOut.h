#pragma once

// The processor's stereo output fade: open, fading out, silent, fading in.
class QXVFunctionalFadeOut
{
public:
    enum class Direction
    {
        FadeIn,
        FadeOut
    };

    void prepareToPlay (float sampleRate, float blockSize);
    void processBlock (float* left, float* right, int numSamples);

    void startFadeOut() noexcept;
    void startFadeIn() noexcept;
    bool isOpen() const noexcept { return mDirection == Direction::FadeIn && ! mEngaged; }
    bool isSilent() const noexcept { return mDirection == Direction::FadeOut && mEngaged && mCounter >= getFadeLength(); }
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
    float _nextGain() noexcept;
};
