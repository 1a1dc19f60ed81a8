/*
 * Shows a live stereo spectrum. The audio thread copies samples into a lock-free ring. A
 * background thread, woken through a semaphore once a full window is waiting, reads overlapping
 * windows and applies a Hann window, an FFT, magnitudes and a spectral slope. It keeps a decaying
 * peak per bin, merges the bins into pixel columns on a log frequency axis and traces their
 * decibel heights into a rounded outline that the GUI fetches with copyCurveIfNew. The thread runs
 * only while some viewer is active. Locks are taken in the order lifecycle, peak-hold, display.
 */
#include "QXVFrequencyAnalyzer.h"

#include <cerrno>
#include <ctime>

#include "platform/QXVVectorOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr int kFloatsPerAlignedBlock = 16 * 4; // 64 floats: whole cache lines and vector widths

// Rounds up to a multiple of 64: 100 gives 128, and 64 stays 64.
int roundUpToAlignedBlock (int length) noexcept
{
    return (length + kFloatsPerAlignedBlock - 1) / kFloatsPerAlignedBlock * kFloatsPerAlignedBlock;
}

// Copies the highest set bit of value - 1 into every lower bit, then adds one: 3000 becomes 4096,
// and 4096 maps to itself.
int nextPowerOfTwo (int value) noexcept
{
    int bits = value - 1;
    bits |= bits >> 1;
    bits |= bits >> 2;
    bits |= bits >> 4;
    bits |= bits >> 8;
    bits |= bits >> 16;
    return bits + 1;
}

// Every frame needs at least a sample per hop.
constexpr int kMinimumWindowLength = 2 * QXVFrequencyAnalyzer::kOverlap;
} // namespace

//==============================================================================
QXVFFTBuffer::QXVFFTBuffer (int numChannels, int length)
    : mNumChannels (numChannels), mLength (length), mChannelStride (roundUpToAlignedBlock (length)),
      mStorage ((size_t) numChannels * (size_t) mChannelStride, 0.0f)
{
}

// Skips the pass when nothing was written since the last clear; _readFrame calls setNotClear, so
// the next clear does zero the storage.
void QXVFFTBuffer::clear() noexcept
{
    if (mIsClear)
        return;
    QXVVectorOps::clear (mStorage.data(), (int) mStorage.size());
    mIsClear = true;
}

//==============================================================================
QXVFrequencyAnalyzer::QXVFrequencyAnalyzerFIFO::QXVFrequencyAnalyzerFIFO (QXVFrequencyAnalyzer& owner, int windowLength, int fftSize,
                                                                         int overlap)
    : mOverlap (overlap), mWindowLength (windowLength), mFFTSize (fftSize), mHop (windowLength / overlap), mFFTBufferLength (2 * fftSize),
      mCapacity (2 * fftSize + overlap * mHop), mSamples (2, mCapacity), mFFTBuffer (2, mFFTBufferLength), mOwner (&owner)
{
    mSamples.clear();
}

// Example with capacity 100: read 10 and write 90 give 10 - 90 - 1 = -81, which wraps to 19 free
// slots.
int QXVFrequencyAnalyzer::QXVFrequencyAnalyzerFIFO::getFreeSpace() const noexcept
{
    // One slot always stays empty, so that a full ring never reads as an empty one.
    const int free = mReadPosition.load (std::memory_order_acquire) - mWritePosition.load (std::memory_order_acquire) - 1;
    return free < 0 ? free + mCapacity : free;
}

int QXVFrequencyAnalyzer::QXVFrequencyAnalyzerFIFO::getNumWaiting() const noexcept
{
    const int waiting = mWritePosition.load (std::memory_order_acquire) - mReadPosition.load (std::memory_order_acquire);
    return waiting < 0 ? waiting + mCapacity : waiting;
}

int QXVFrequencyAnalyzer::QXVFrequencyAnalyzerFIFO::write (const float* left, const float* right, int numSamples) noexcept
{
    // Audio thread: no lock, no allocation. Only this side moves the write position.
    const int readPosition = mReadPosition.load (std::memory_order_acquire);
    const int writePosition = mWritePosition.load (std::memory_order_relaxed);
    int free = readPosition - writePosition - 1;
    if (free < 0)
        free += mCapacity;

    // Samples beyond the free space are dropped rather than overwriting unread ones; a negative
    // count writes nothing.
    const int count = std::max (0, std::min (numSamples, free));
    // The copy splits at the ring's end. With capacity 100, write 95 and count 10, five samples go
    // to 95-99 and five to 0-4, and the write position ends at 5.
    const int first = std::min (count, mCapacity - writePosition);
    const int second = count - first;
    const float* sources[] = { left, right };
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* destination = mSamples.getWritePointer (channel);
        QXVVectorOps::copy (destination + writePosition, sources[channel], first);
        QXVVectorOps::copy (destination, sources[channel] + first, second);
    }

    const int newWritePosition = (writePosition + count) % mCapacity;
    // Stored with release after both channel copies, so the reader's acquire load never sees a
    // position ahead of the data.
    mWritePosition.store (newWritePosition, std::memory_order_release);
    // Counted against the read position loaded on entry; the reader may have moved on since then,
    // so the result can overstate what is waiting.
    const int waiting = newWritePosition - readPosition;
    return waiting < 0 ? waiting + mCapacity : waiting;
}

void QXVFrequencyAnalyzer::QXVFrequencyAnalyzerFIFO::reset() noexcept
{
    mSamples.clear();
    mFFTBuffer.clear();
    mWritePosition.exchange (0);
    mReadPosition.exchange (0);
}

//==============================================================================
QXVFrequencyAnalyzer::QXVFrequencyAnalyzer (QXVProcessorInterface* processorInterface)
    : juce::Thread ("Analyzer"), QXVProcessorAccess (processorInterface)
{
    // A process-private semaphore starting at zero, so the first wait blocks until a post or the
    // time-out.
    sem_init (&mWakeUp, 0, 0);
    _initializeFIFOAndFFT();
}

// The lifecycle lock keeps setProcessActive and prepareToPlay from restarting the thread during
// teardown; the semaphore is destroyed only after the join.
QXVFrequencyAnalyzer::~QXVFrequencyAnalyzer()
{
    const juce::ScopedLock lifecycle (mLifecycleLock);
    mIsRunning.store (false);
    signalThreadShouldExit();
    _wakeAnalysis();
    _joinAnalysis();
    sem_destroy (&mWakeUp);
}

// Counts the bins up to the top of the shown range, capped at half the FFT size. At 96 kHz with
// 8192 points a bin is 11.72 Hz wide, so 20 kHz needs ceil(1706.7) = 1707 bins.
int QXVFrequencyAnalyzer::_computeBinCount() const noexcept
{
    const float binWidth = (float) mSampleRate / (float) mFFTSize;
    const float shown = std::ceil (mMaximumFrequency / binWidth);
    return (int) std::min ((float) (mFFTSize / 2), std::max (0.0f, shown));
}

void QXVFrequencyAnalyzer::_initializeFIFOAndFFT()
{
    // Half away from zero, as std::round does.
    mWindowLength = std::max (kMinimumWindowLength, (int) std::round (kWindowDuration * mSampleRate));
    // The FFT size is the power of two at or above the window, and the rest is zero padding; a
    // 3000-sample window gives size 4096 and order 12.
    mFFTSize = nextPowerOfTwo (mWindowLength);
    mFFTOrder = 0;
    while ((1 << mFFTOrder) < mFFTSize)
        ++mFFTOrder;

    // Replaces the ring, window and FFT outright; prepareToPlay holds the writer and stops the
    // thread before calling this.
    mFIFO = std::make_unique<QXVFrequencyAnalyzerFIFO> (*this, mWindowLength, mFFTSize, kOverlap);
    mWindow = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) mWindowLength, juce::dsp::WindowingFunction<float>::hann, true);
    mFFT = std::make_unique<QXVFFT> (mFFTOrder);
    mSpectralSlope.setBinCount (mFFTSize / 2 + 1);

    // The peak-hold lock comes before the display lock that _updateXPositions takes, as in
    // setFrequencyRange and analyseNextFrame.
    const juce::ScopedLock peakHold (mPeakHoldLock);
    mBinCount = _computeBinCount();
    _updateXPositions();
    mPeakHold.assign ((size_t) mBinCount, 0.0f);
}

void QXVFrequencyAnalyzer::_updateXPositions()
{
    // The loop and the display read the tables under the display lock.
    const juce::ScopedLock display (mDisplayLock);
    const float width = mBounds.getWidth();
    mXPositions.clear();
    mBinsPerColumn.clear();
    mXPositions.reserve ((size_t) std::max (0, juce::roundToInt (width)));
    mBinsPerColumn.reserve (mXPositions.capacity());

    const float range = mMaximumFrequency - mMinimumFrequency;
    // Each bin's clamped frequency becomes a fraction p of the range, and x = width * log10(1 +
    // (10^d - 1) p) / d. So p = 0 lands at 0 and p = 1 at width; with d = 3, p = 0.5 lands near
    // 0.9 of the width.
    const float logScale = std::pow (10.0f, mLogDecades) - 1.0f;
    int previousColumn = 0;
    for (int bin = 0; bin < mBinCount; ++bin)
    {
        const float frequency = std::clamp ((float) (bin * mSampleRate) / (float) mFFTSize, mMinimumFrequency, mMaximumFrequency);
        const float proportion = range > 0.0f ? (frequency - mMinimumFrequency) / range : 0.0f;
        const float x = width * std::log10 (1.0f + logScale * proportion) / mLogDecades;
        const int column = juce::roundToInt (x);
        // Bins that round to the same pixel share a column: the count grows and the column keeps
        // its first bin's x. Bins below the minimum clamp to x = 0 and pile into column 0.
        if (bin > 0 && column == previousColumn)
        {
            ++mBinsPerColumn.back();
        }
        else
        {
            mBinsPerColumn.push_back (1);
            mXPositions.push_back (x);
        }
        previousColumn = column;
    }
    mColumnValues.resize (mXPositions.size(), 0.0f);
}

void QXVFrequencyAnalyzer::setFrequencyRange (float minimumFrequency, float maximumFrequency, float logDecades)
{
    // Takes all three locks in their fixed order, since the bin count, the peaks and the column
    // tables all change.
    const juce::ScopedLock lifecycle (mLifecycleLock);
    const juce::ScopedLock peakHold (mPeakHoldLock);
    const juce::ScopedLock display (mDisplayLock);
    mMinimumFrequency = minimumFrequency;
    mMaximumFrequency = maximumFrequency;
    mLogDecades = logDecades;
    const int binCount = _computeBinCount();
    const bool binCountChanged = binCount != mBinCount;
    mBinCount = binCount;
    // A new range moves the columns even when the bin count stays.
    _updateXPositions();
    // Peaks survive a range change that keeps the bin count; otherwise they restart from zero.
    if (binCountChanged)
        mPeakHold.assign ((size_t) mBinCount, 0.0f);
}

void QXVFrequencyAnalyzer::setDecibelRange (float minimumDecibels, float maximumDecibels)
{
    const juce::ScopedLock display (mDisplayLock);
    mMinimumDecibels = minimumDecibels;
    mMaximumDecibels = maximumDecibels;
}

void QXVFrequencyAnalyzer::setSpectralSlope (float dbPerOctave, float referenceFrequency)
{
    // The loop applies the gains under the peak-hold lock.
    const juce::ScopedLock peakHold (mPeakHoldLock);
    // Gains are computed for the current sample rate; prepareToPlay reapplies them for a new one.
    mSpectralSlope.setSlopeDBOct (dbPerOctave, referenceFrequency, mSampleRate);
}

//==============================================================================
void QXVFrequencyAnalyzer::_holdWriter() noexcept
{
    // Together with pushSamples, which raises mWriterBusy before reading mAcceptsSamples, this
    // forms a two-flag handshake on sequentially consistent atomics. Either the writer sees the
    // refusal and skips, or the wait below sees it busy.
    mAcceptsSamples.store (false);
    // A push that began before the store above may still be writing: wait it out (a block's copy).
    while (mWriterBusy.load())
        std::this_thread::yield();
}

void QXVFrequencyAnalyzer::_releaseWriter() noexcept
{
    mAcceptsSamples.store (true);
}

void QXVFrequencyAnalyzer::prepareToPlay (double sampleRate)
{
    // A zero, negative or non-finite rate is ignored, and the previous setup stays.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    // The analysis thread and the writer are held while FIFO, window and FFT are replaced, so
    // neither ever uses a freed one.
    const juce::ScopedLock lifecycle (mLifecycleLock);
    _holdWriter();
    // The thread is stopped only if it was running, and it is restarted below only then.
    const bool threadWasRunning = isThreadRunning();
    if (threadWasRunning)
    {
        signalThreadShouldExit();
        _wakeAnalysis();
        _joinAnalysis();
    }

    // Sizes are rebuilt only for a new rate; the same rate keeps the FFT and the peaks, though the
    // ring is still emptied below.
    if (sampleRate != mSampleRate)
    {
        mSampleRate = sampleRate;
        _initializeFIFOAndFFT();
    }
    {
        const juce::ScopedLock peakHold (mPeakHoldLock);
        mSpectralSlope.setSlopeDBOct (mSpectralSlope.getSlopeDBOct(), mSpectralSlope.getReferenceFrequency(), mSampleRate);
    }
    mFIFO->reset();
    _releaseWriter();

    if (threadWasRunning && mIsRunning.load())
        startThread (juce::Thread::Priority::normal);
}

void QXVFrequencyAnalyzer::pushSamples (const float* left, const float* right, int numSamples) noexcept
{
    // Audio thread: no lock, no allocation. Wakes the analysis thread through its semaphore.
    if (! mIsRunning.load (std::memory_order_acquire) || numSamples <= 0)
        return;

    mWriterBusy.store (true);
    if (mAcceptsSamples.load())
    {
        const int waiting = mFIFO->write (left, right, numSamples);
        if (waiting >= mFIFO->mWindowLength)
            _wakeAnalysis();
    }
    mWriterBusy.store (false);
}

//==============================================================================
void QXVFrequencyAnalyzer::setProcessActive (juce::Component* viewer, juce::Rectangle<int> bounds, bool active)
{
    const juce::ScopedLock lifecycle (mLifecycleLock);
    if (active)
    {
        // Only the width and height are kept; the curve is laid out from the origin.
        const juce::Rectangle<float> shown (0.0f, 0.0f, (float) bounds.getWidth(), (float) bounds.getHeight());
        if (shown != mBounds)
        {
            // juce::CriticalSection is re-entrant, so _updateXPositions taking this lock again
            // does not deadlock.
            const juce::ScopedLock display (mDisplayLock);
            mBounds = shown;
            _updateXPositions();
        }
    }
    mViewers.set (viewer, active);
    _updateRunningState();
}

void QXVFrequencyAnalyzer::removeViewer (juce::Component* viewer)
{
    const juce::ScopedLock lifecycle (mLifecycleLock);
    mViewers.remove (viewer);
    _updateRunningState();
}

void QXVFrequencyAnalyzer::_updateRunningState()
{
    // The thread runs while at least one viewer is active; an empty map counts as none.
    bool anyActive = false;
    for (juce::HashMap<juce::Component*, bool>::Iterator viewer (mViewers); viewer.next();)
        anyActive = anyActive || viewer.getValue();

    if (anyActive && ! mIsRunning.load())
        _startAnalysis();
    else if (! anyActive && mIsRunning.load())
        _stopAnalysis();
}

void QXVFrequencyAnalyzer::_startAnalysis()
{
    // The FIFO is emptied before the writer or the loop can see it, so the first frame is fresh.
    _holdWriter();
    mFIFO->reset();
    // Set before the writer is released, and pushSamples checks it first, so samples flow only
    // into the freshly emptied ring.
    mIsRunning.store (true);
    _releaseWriter();
    startThread (juce::Thread::Priority::normal);
}

void QXVFrequencyAnalyzer::_stopAnalysis()
{
    mIsRunning.store (false);
    // The loop checks for exit whenever it wakes; the notification wakes it from its wait.
    signalThreadShouldExit();
    _wakeAnalysis();
    _joinAnalysis();

    // Emptied under the display lock, so getCurve returns an empty path while stopped.
    const juce::ScopedLock display (mDisplayLock);
    mCurve.clear();
}

//==============================================================================
void QXVFrequencyAnalyzer::_joinAnalysis()
{
    // Never with a time-out: JUCE kills a thread that outlasts one, and the kill aborts the host. The
    // loop looks for the exit after every frame and every wake-up, so this wait is one frame at most,
    // plus however long a busy machine takes to run the thread again.
    stopThread (-1);
}

void QXVFrequencyAnalyzer::run()
{
    // Analyses frames back to back while enough samples wait, and sleeps only when too few remain;
    // exit is checked after each frame.
    while (! threadShouldExit())
        if (! analyseNextFrame())
            _waitForWakeUp();
}

void QXVFrequencyAnalyzer::_wakeAnalysis() noexcept
{
    // Only the call that flips the flag from false posts; later calls skip sem_post until the
    // analysis thread clears the flag after waking.
    if (! mWakeUpPending.exchange (true, std::memory_order_acq_rel))
        sem_post (&mWakeUp);
}

void QXVFrequencyAnalyzer::_waitForWakeUp() noexcept
{
    // An absolute deadline on the monotonic clock; nanoseconds past a second carry over. For
    // example, 950 ms plus a 100 ms wait becomes the next second plus 50 ms.
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += (long) kIdleWaitMs * 1000000L;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;
    // Retries only when a signal interrupts the wait; a post or the time-out ends it.
    while (sem_clockwait (&mWakeUp, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR)
    {
    }
    mWakeUpPending.store (false, std::memory_order_release);
}

void QXVFrequencyAnalyzer::_readFrame()
{
    auto& fifo = *mFIFO;
    const int readPosition = fifo.mReadPosition.load (std::memory_order_relaxed);
    // Copies one window across the wrap: read 90, window 30 and capacity 100 take 10 samples from
    // the end and 20 from the start.
    const int first = std::min (mWindowLength, fifo.mCapacity - readPosition);
    const int second = mWindowLength - first;
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* source = fifo.mSamples.getReadPointer (channel);
        float* frame = fifo.mFFTBuffer.getWritePointer (channel);
        QXVVectorOps::copy (frame, source + readPosition, first);
        QXVVectorOps::copy (frame + first, source, second);
        // The previous frame's transform and magnitudes lie beyond the window: the padding is redone.
        QXVVectorOps::clear (frame + mWindowLength, mFFTSize - mWindowLength);
    }
    fifo.mFFTBuffer.setNotClear();
    // Advances by one hop, not a whole window, so successive frames overlap; a 3000-sample window
    // with overlap 4 moves 750 samples. The release store lets the writer reuse the space only
    // after the copy.
    fifo.mReadPosition.store ((readPosition + fifo.mHop) % fifo.mCapacity, std::memory_order_release);
}

bool QXVFrequencyAnalyzer::analyseNextFrame()
{
    auto& fifo = *mFIFO;
    if (fifo.getNumWaiting() < mWindowLength)
        return false;

    _readFrame();

    const juce::ScopedLock peakHold (mPeakHoldLock);
    const int binCount = std::min (mBinCount, (int) mPeakHold.size());
    for (int channel = 0; channel < 2; ++channel)
    {
        float* frame = fifo.mFFTBuffer.getWritePointer (channel);
        mWindow->multiplyWithWindowingTable (frame, (size_t) mWindowLength);
        mFFT->performRealForwardOrdered (frame, frame);

        // The Nyquist term moves from slot 1 to slot N, so bin k sits at 2k and 2k + 1 for every k.
        frame[mFFTSize] = frame[1];
        frame[1] = 0.0f;
        frame[mFFTSize + 1] = 0.0f;
        // Magnitudes are packed in place from the front. Bin k reads slots 2k and 2k + 1, which
        // are at or beyond k and not yet overwritten. Bins past binCount are not computed.
        for (int bin = 0; bin < binCount; ++bin)
        {
            const float re = frame[2 * bin];
            const float im = frame[2 * bin + 1];
            frame[bin] = std::sqrt (re * re + im * im);
        }
        mSpectralSlope.apply (frame, binCount);
    }

    const float* left = fifo.mFFTBuffer.getReadPointer (0);
    const float* right = fifo.mFFTBuffer.getReadPointer (1);
    float* peaks = mPeakHold.data();
    // Each bin keeps the louder of its two channels or its previous peak decayed by
    // kPeakDecayPerFrame, whichever is larger; with a factor of 0.9, a peak of 1 followed by
    // silence reads 0.9, then 0.81.
    for (int bin = 0; bin < binCount; ++bin)
        peaks[bin] = std::max (kPeakDecayPerFrame * peaks[bin], std::max (left[bin], right[bin]));

    _publishColumnsAndCurve();
    return true;
}

void QXVFrequencyAnalyzer::_publishColumnsAndCurve()
{
    // Called with the peak-hold lock held; the display lock comes second.
    const juce::ScopedLock display (mDisplayLock);
    const float top = mBounds.getY();
    const float left = mBounds.getX();
    const float width = mBounds.getWidth();
    const float height = mBounds.getHeight();
    const float bottom = top + height;
    const float decibelSpan = mMaximumDecibels - mMinimumDecibels;
    const float levelScale = mDisplayGain.load (std::memory_order_relaxed) / (float) mFFTSize;

    const int numPeaks = (int) mPeakHold.size();
    int firstBin = 0;
    for (size_t column = 0; column < mBinsPerColumn.size(); ++column)
    {
        const int bins = mBinsPerColumn[column];
        float sum = 0.0f;
        // Sums the column's bins but stops at the end of the peak array; the average below still
        // divides by the column's full count.
        for (int bin = firstBin; bin < std::min (firstBin + bins, numPeaks); ++bin)
            sum += mPeakHold[(size_t) bin];
        firstBin += bins;

        const float level = sum / (float) bins * levelScale;
        // A zero level maps to minus infinity, which the clamp turns into 6 dB below the range.
        const float decibels = level > 0.0f ? 20.0f * std::log10 (level) : -std::numeric_limits<float>::infinity();
        const float shown = std::clamp (decibels, mMinimumDecibels - 6.0f, mMaximumDecibels + 6.0f);
        // The maximum decibels land on the top edge and the minimum on the bottom. With -90 to 0
        // dB over 200 pixels at top 0, -45 dB sits at y = 100. A zero span puts every column at
        // the bottom.
        mColumnValues[column] = decibelSpan != 0.0f ? bottom - height * (shown - mMinimumDecibels) / decibelSpan : bottom;
    }

    mCurve.clear();
    const size_t numColumns = mColumnValues.size();
    if (numColumns < 2)
    {
        mHasNewCurve = true;
        return;
    }

    // The outline reaches beyond the bounds by twice the corner radius, so that only the
    // spectrum's own edge shows rounded corners. Column 0 (DC and the lowest bins) is not drawn.
    const float radius = std::ceil (width / 50.0f);
    const float outerLeft = left - 2.0f * radius;
    const float outerRight = left + width + 2.0f * radius;
    const float outerBottom = bottom + 2.0f * radius;
    juce::Path outline;
    outline.preallocateSpace ((int) numColumns * 3 + 16);
    outline.startNewSubPath (outerLeft, outerBottom);
    outline.lineTo (outerLeft, mColumnValues[1]);
    for (size_t column = 1; column < numColumns; ++column)
        outline.lineTo (left + mXPositions[column], mColumnValues[column]);
    outline.lineTo (outerRight, mColumnValues.back());
    outline.lineTo (outerRight, outerBottom);
    outline.closeSubPath();

    mCurve = outline.createPathWithRoundedCorners (radius);
    mHasNewCurve = true;
}

//==============================================================================
bool QXVFrequencyAnalyzer::copyCurveIfNew (juce::Path& destination)
{
    const juce::ScopedLock display (mDisplayLock);
    // The flag is shared, so a curve counts as taken once any caller has copied it.
    if (! mHasNewCurve)
        return false;
    destination = mCurve;
    mHasNewCurve = false;
    return true;
}

juce::Path QXVFrequencyAnalyzer::getCurve() const
{
    const juce::ScopedLock display (mDisplayLock);
    return mCurve;
}

std::vector<float> QXVFrequencyAnalyzer::getXPositions() const
{
    const juce::ScopedLock display (mDisplayLock);
    return mXPositions;
}

std::vector<int> QXVFrequencyAnalyzer::getBinsPerColumn() const
{
    const juce::ScopedLock display (mDisplayLock);
    return mBinsPerColumn;
}

std::vector<float> QXVFrequencyAnalyzer::getColumnValues() const
{
    const juce::ScopedLock display (mDisplayLock);
    return mColumnValues;
}

std::vector<float> QXVFrequencyAnalyzer::getPeakHold() const
{
    const juce::ScopedLock peakHold (mPeakHoldLock);
    return { mPeakHold.begin(), mPeakHold.end() };
}
