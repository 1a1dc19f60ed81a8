#include "support/TestEnvironment.h"

#include "engine/QXVFrequencyAnalyzer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Pushes blocks of a stereo sine as an audio thread would, until told to stop.
class AudioThread
{
public:
    AudioThread (QXVFrequencyAnalyzer& analyzer, int blockSize) : mAnalyzer (analyzer), mBlockSize (blockSize)
    {
        mThread = std::thread ([this] {
            std::vector<float> left ((size_t) mBlockSize), right ((size_t) mBlockSize);
            int phase = 0;
            while (! mStop.load())
            {
                for (int i = 0; i < mBlockSize; ++i, ++phase)
                {
                    left[(size_t) i] = 0.5f * (float) std::sin (0.13 * phase);
                    right[(size_t) i] = -left[(size_t) i];
                }
                mAnalyzer.pushSamples (left.data(), right.data(), mBlockSize);
                mBlocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });
    }
    ~AudioThread() { stop(); }
    void stop()
    {
        mStop.store (true);
        if (mThread.joinable())
            mThread.join();
    }
    int getBlocks() const { return mBlocks.load(); }

private:
    QXVFrequencyAnalyzer& mAnalyzer;
    const int mBlockSize;
    std::atomic<bool> mStop { false };
    std::atomic<int> mBlocks { 0 };
    std::thread mThread;
};

// An analyser whose thread, once its loop has seen the exit, is not run again for a long while, as on
// a machine busy on every core.
class LateLeavingAnalyzer : public QXVFrequencyAnalyzer
{
public:
    LateLeavingAnalyzer (int lateByMs, std::atomic<bool>& left) : QXVFrequencyAnalyzer (nullptr), mLateByMs (lateByMs), mLeft (left) {}

    void run() override
    {
        // Read first: when the analyser is being destroyed, this part of it is gone by the time the loop ends.
        const int lateByMs = mLateByMs;
        auto& left = mLeft;
        entered.signal();
        QXVFrequencyAnalyzer::run();
        std::this_thread::sleep_for (std::chrono::milliseconds (lateByMs));
        left.store (true);
    }

    juce::WaitableEvent entered { true };

private:
    const int mLateByMs;
    std::atomic<bool>& mLeft;
};

bool waitForNewCurve (QXVFrequencyAnalyzer& analyzer, juce::Path& curve)
{
    return orbitone::test::waitUntil ([&] { return analyzer.copyCurveIfNew (curve); }, 20000);
}
} // namespace

TEST (FrequencyAnalyzerThreadTest, ViewerRegistryStartsKeepsAndStopsTheThread)
{
    QXVFrequencyAnalyzer analyzer (nullptr);
    juce::Component a, b;
    const juce::Rectangle<int> size (400, 200);
    std::vector<float> block (512, 0.25f);

    analyzer.pushSamples (block.data(), block.data(), 512);
    EXPECT_EQ (analyzer.getFIFO().getNumWaiting(), 0) << "nothing is pushed while no viewer shows the spectrum";

    analyzer.setProcessActive (&a, size, true);
    EXPECT_TRUE (analyzer.isProcessActive());
    EXPECT_TRUE (analyzer.isThreadRunning());
    EXPECT_EQ (analyzer.getThreadName(), "Analyzer");

    analyzer.setProcessActive (&b, size, false);
    EXPECT_TRUE (analyzer.isThreadRunning()) << "an inactive viewer does not stop an active one";

    // The running thread turns pushed blocks into curves.
    for (int i = 0; i < 10; ++i)
        analyzer.pushSamples (block.data(), block.data(), 512);
    juce::Path curve;
    EXPECT_TRUE (waitForNewCurve (analyzer, curve));

    analyzer.setProcessActive (&a, size, false);
    EXPECT_FALSE (analyzer.isProcessActive());
    EXPECT_FALSE (analyzer.isThreadRunning());
    EXPECT_TRUE (analyzer.getCurve().isEmpty()) << "stopping clears the curve";

    // Samples left in the FIFO while stopped are dropped when the thread starts again.
    analyzer.getFIFO().write (block.data(), block.data(), 300);
    analyzer.setProcessActive (&a, size, true);
    EXPECT_TRUE (analyzer.isThreadRunning());
    EXPECT_EQ (analyzer.getFIFO().getNumWaiting(), 0);
    EXPECT_EQ (analyzer.getFIFO().mWritePosition.load(), 0);
    EXPECT_EQ (analyzer.getFIFO().mReadPosition.load(), 0);

    // A viewer that goes away withdraws its registration and stops the thread it kept running.
    analyzer.removeViewer (&a);
    EXPECT_FALSE (analyzer.isThreadRunning());
    analyzer.setProcessActive (&b, size, false);
    EXPECT_FALSE (analyzer.isThreadRunning()) << "the removed viewer no longer counts";

    {
        juce::Component shortLived;
        analyzer.setProcessActive (&shortLived, size, true);
        analyzer.setProcessActive (&b, size, true);
        analyzer.removeViewer (&shortLived);
        EXPECT_TRUE (analyzer.isThreadRunning()) << "another active viewer keeps it running";
    }
    analyzer.removeViewer (&b);
    EXPECT_FALSE (analyzer.isThreadRunning());
}

TEST (FrequencyAnalyzerThreadTest, RateChangesWhileTheThreadRunsAreClean)
{
    QXVFrequencyAnalyzer analyzer (nullptr);
    analyzer.setFrequencyRange (19.0f, 22050.0f, 3.0f);
    analyzer.setDecibelRange (-72.0f, 6.0f);
    analyzer.setSpectralSlope (1.5f, 0.0f);
    juce::Component viewer;
    analyzer.setProcessActive (&viewer, { 600, 200 }, true);

    AudioThread audio (analyzer, 1024);
    // The display reads the curve under its lock while everything else goes on.
    std::atomic<bool> stopPainting { false };
    std::atomic<int> curves { 0 };
    std::thread painter ([&] {
        juce::Path curve;
        while (! stopPainting.load())
        {
            if (analyzer.copyCurveIfNew (curve))
                curves.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const double rates[] = { 44100.0, 96000.0, 48000.0, 192000.0, 88200.0, 48000.0 };
    for (int round = 0; round < 3; ++round)
        for (const double rate : rates)
        {
            analyzer.prepareToPlay (rate);
            EXPECT_TRUE (analyzer.isThreadRunning()) << rate;
            analyzer.setProcessActive (&viewer, { 600 + round, 200 }, true);
            const int blocksBefore = audio.getBlocks();
            ASSERT_TRUE (orbitone::test::waitUntil ([&] { return audio.getBlocks() > blocksBefore + 5; }, 20000));
        }

    // After the last change the thread still analyses what the audio thread pushes at the new rate.
    juce::Path curve;
    const int curvesBefore = curves.load();
    EXPECT_TRUE (orbitone::test::waitUntil ([&] { return curves.load() > curvesBefore; }, 20000));
    EXPECT_EQ (analyzer.getWindowLength(), 4096);

    // Stopping and starting while the audio thread pushes is clean too.
    analyzer.setProcessActive (&viewer, { 600, 200 }, false);
    analyzer.setProcessActive (&viewer, { 600, 200 }, true);
    audio.stop();
    stopPainting.store (true);
    painter.join();
    analyzer.removeViewer (&viewer);
    EXPECT_FALSE (analyzer.isThreadRunning());
}

// Each way of stopping the thread waits for a thread that leaves late, however late: a stop that gave
// up after a time-out would kill it, and the kill aborts the whole process.
TEST (FrequencyAnalyzerThreadTest, AStopWaitsForALateThreadAndNeverKillsIt)
{
    // Longer than the second the stops used to wait before they killed the thread.
    constexpr int LATE_BY_MS = 1200;
    const juce::Rectangle<int> size (400, 200);

    enum class Stop
    {
        LastViewerInactive,
        LastViewerRemoved,
        RatePrepared,
        Destroyed
    };
    for (const auto stop : { Stop::LastViewerInactive, Stop::LastViewerRemoved, Stop::RatePrepared, Stop::Destroyed })
    {
        std::atomic<bool> left { false };
        {
            LateLeavingAnalyzer analyzer (LATE_BY_MS, left);
            juce::Component viewer;
            analyzer.setProcessActive (&viewer, size, true);
            ASSERT_TRUE (analyzer.entered.wait (20000));

            switch (stop)
            {
                case Stop::LastViewerInactive: analyzer.setProcessActive (&viewer, size, false); break;
                case Stop::LastViewerRemoved: analyzer.removeViewer (&viewer); break;
                case Stop::RatePrepared: analyzer.prepareToPlay (96000.0); break;
                case Stop::Destroyed: break;
            }
            if (stop != Stop::Destroyed)
                EXPECT_TRUE (left.load()) << "the stop returned before the thread had left (case " << (int) stop << ")";
            if (stop == Stop::RatePrepared)
            {
                EXPECT_TRUE (analyzer.isThreadRunning()) << "the prepared analyser runs again";
                analyzer.removeViewer (&viewer);
            }
        }
        EXPECT_TRUE (left.load()) << "case " << (int) stop;
    }
}
