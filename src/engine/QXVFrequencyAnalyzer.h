#pragma once

#include "QXVSpectralSlope.h"
#include "frame/QXVProcessorAccess.h"
#include "platform/QXVFFT.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <semaphore.h>
#include <vector>

// Two channels of FFT input, each 64-byte aligned in one shared allocation. The transform works
// in place in it, and its first bins then hold the magnitudes.
class QXVFFTBuffer
{
public:
    QXVFFTBuffer (int numChannels, int length);

    float* getWritePointer (int channel) noexcept { return mStorage.data() + (size_t) channel * (size_t) mChannelStride; }
    const float* getReadPointer (int channel) const noexcept { return mStorage.data() + (size_t) channel * (size_t) mChannelStride; }
    int getNumChannels() const noexcept { return mNumChannels; }
    int getLength() const noexcept { return mLength; }
    void clear() noexcept;
    bool isClear() const noexcept { return mIsClear; }
    void setNotClear() noexcept { mIsClear = false; }

private:
    const int mNumChannels;
    const int mLength;
    const int mChannelStride; // the length rounded up to whole 64-float blocks
    QXVAlignedFloats mStorage;
    bool mIsClear = true;
};

// The spectrum behind the feedback-filter display. The audio thread pushes the effect's stereo
// output into a lock-free FIFO; a thread of its own, running while a viewer shows it, cuts
// overlapping Hann-windowed frames from it, transforms them, tilts the magnitudes, holds peaks
// that fall by 0.7 per frame and publishes a rounded outline for the display to paint.
class QXVFrequencyAnalyzer : public juce::Thread, public QXVProcessorAccess
{
public:
    static constexpr double kDefaultSampleRate = 48000.0;
    static constexpr double kWindowDuration = 4096.0 / 48000.0;
    static constexpr int kOverlap = 3;
    static constexpr float kPeakDecayPerFrame = 0.7f;
    // Longest sleep of the analysis loop between looks at the FIFO when no wake-up arrives.
    static constexpr int kIdleWaitMs = 50;

    // A single-producer, single-consumer ring of stereo samples between the audio thread and the
    // analysis thread, with the frame buffer the transform runs in.
    class QXVFrequencyAnalyzerFIFO
    {
    public:
        QXVFrequencyAnalyzerFIFO (QXVFrequencyAnalyzer& owner, int windowLength, int fftSize, int overlap);

        // Audio thread: appends what fits of the block; returns the samples now waiting.
        int write (const float* left, const float* right, int numSamples) noexcept;
        int getFreeSpace() const noexcept;
        int getNumWaiting() const noexcept;
        // Clears the samples and the frame buffer and sets both positions to 0. Only while neither
        // the writer nor the analysis loop runs.
        void reset() noexcept;

        const int mOverlap;
        const int mWindowLength;
        const int mFFTSize;
        const int mHop;
        const int mFFTBufferLength;
        const int mCapacity;
        std::atomic<int> mReadPosition { 0 };
        std::atomic<int> mWritePosition { 0 };
        juce::AudioBuffer<float> mSamples;
        QXVFFTBuffer mFFTBuffer;
        QXVFrequencyAnalyzer* const mOwner;
    };

    explicit QXVFrequencyAnalyzer (QXVProcessorInterface* processorInterface);
    ~QXVFrequencyAnalyzer() override;

    //==== Set-up (the owning node's thread; never the audio thread)
    // Sets the shown frequency range and log decades, then the bin count; rebuilds the column
    // tables and the peak-hold array when the bin count changed.
    void setFrequencyRange (float minimumFrequency, float maximumFrequency, float logDecades);
    void setDecibelRange (float minimumDecibels, float maximumDecibels);
    // The node's preparation: a new rate rebuilds FIFO, window and FFT; the slope follows the
    // rate; the FIFO is cleared. The analysis thread is held while this happens.
    void prepareToPlay (double sampleRate);
    void setSpectralSlope (float dbPerOctave, float referenceFrequency);

    //==== Audio thread (lock-free, no allocation)
    // Appends one block of the effect's stereo output while a viewer shows the spectrum, and
    // wakes the analysis thread once a full window waits. A mono signal passes the same pointer twice.
    void pushSamples (const float* left, const float* right, int numSamples) noexcept;
    void setDisplayGain (float gain) noexcept { mDisplayGain.store (gain, std::memory_order_relaxed); }

    //==== Viewers (message thread)
    // A viewer reports on every frame whether it shows the spectrum and at what size. The thread
    // runs while any registered viewer is active.
    void setProcessActive (juce::Component* viewer, juce::Rectangle<int> bounds, bool active);
    // A viewer that goes away withdraws its registration; the thread stops if it was the last
    // active one.
    void removeViewer (juce::Component* viewer);
    bool isProcessActive() const noexcept { return mIsRunning.load(); }

    //==== The display's side
    const juce::CriticalSection& getDisplayLock() const noexcept { return mDisplayLock; }
    const juce::CriticalSection& getPeakHoldLock() const noexcept { return mPeakHoldLock; }
    // Under the display lock: copies the curve when a new one was published since the last call.
    bool copyCurveIfNew (juce::Path& destination);
    juce::Path getCurve() const;
    std::vector<float> getXPositions() const;
    std::vector<int> getBinsPerColumn() const;
    // The y coordinate of each column in the viewer's bounds.
    std::vector<float> getColumnValues() const;
    std::vector<float> getPeakHold() const;

    //==== Analysis
    // One frame of the analysis loop: when a window waits, reads it, advances by one hop,
    // analyses it and publishes the curve; returns false when fewer than a window wait. The
    // thread calls this; tests and benchmarks may call it while the thread is not running.
    bool analyseNextFrame();

    // Configuration and sizes (set-up threads).
    double getSampleRate() const noexcept { return mSampleRate; }
    int getWindowLength() const noexcept { return mWindowLength; }
    int getFFTOrder() const noexcept { return mFFTOrder; }
    int getFFTSize() const noexcept { return mFFTSize; }
    int getBinCount() const noexcept { return mBinCount; }
    float getMinimumFrequency() const noexcept { return mMinimumFrequency; }
    float getMaximumFrequency() const noexcept { return mMaximumFrequency; }
    juce::Rectangle<float> getBounds() const noexcept { return mBounds; }
    // The FIFO of the current preparation; replaced when the rate changes.
    QXVFrequencyAnalyzerFIFO& getFIFO() noexcept { return *mFIFO; }
    const QXVFFT& getFFT() const noexcept { return *mFFT; }
    const QXVSpectralSlope& getSpectralSlope() const noexcept { return mSpectralSlope; }

    void run() override;

private:
    void _initializeFIFOAndFFT();
    void _updateXPositions();
    int _computeBinCount() const noexcept;
    void _startAnalysis();
    void _stopAnalysis();
    // After the exit has been signalled and the loop woken: waits until the thread has ended.
    void _joinAnalysis();
    void _updateRunningState();
    void _holdWriter() noexcept;
    void _releaseWriter() noexcept;
    // Wakes the analysis loop. Lock-free (a semaphore post), so the audio thread may call it.
    void _wakeAnalysis() noexcept;
    void _waitForWakeUp() noexcept;
    void _readFrame();
    void _publishColumnsAndCurve();

    double mSampleRate = kDefaultSampleRate;
    int mWindowLength = 0;
    int mFFTOrder = 0;
    int mFFTSize = 0;
    int mBinCount = 0;
    float mMinimumFrequency = 20.0f;
    float mMaximumFrequency = 22000.0f;
    float mMinimumDecibels = -80.0f;
    float mMaximumDecibels = 12.0f;
    float mLogDecades = 3.0f;
    std::atomic<float> mDisplayGain { 1.0f };
    juce::Rectangle<float> mBounds;
    QXVSpectralSlope mSpectralSlope;

    std::unique_ptr<QXVFrequencyAnalyzerFIFO> mFIFO;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> mWindow;
    std::unique_ptr<QXVFFT> mFFT;
    std::vector<float, xsimd::aligned_allocator<float, 16>> mPeakHold;

    std::vector<float> mXPositions;
    std::vector<int> mBinsPerColumn;
    std::vector<float> mColumnValues;
    juce::Path mCurve;
    bool mHasNewCurve = false;

    // The audio thread writes only while mIsRunning and mAcceptsSamples are set; mWriterBusy
    // brackets each push, so that set-up can wait out a push in progress before it touches the FIFO.
    std::atomic<bool> mIsRunning { false };
    std::atomic<bool> mAcceptsSamples { true };
    std::atomic<bool> mWriterBusy { false };
    // The loop's wake-up: juce::Thread::notify takes a mutex, which the audio thread must not.
    // The flag keeps the audio thread from posting again before the loop has woken.
    sem_t mWakeUp;
    std::atomic<bool> mWakeUpPending { false };

    juce::HashMap<juce::Component*, bool> mViewers;
    // Serialises starting, stopping and re-preparing the thread between the message thread and
    // the thread that prepares the node.
    juce::CriticalSection mLifecycleLock;
    juce::CriticalSection mDisplayLock;
    juce::CriticalSection mPeakHoldLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVFrequencyAnalyzer)
};
