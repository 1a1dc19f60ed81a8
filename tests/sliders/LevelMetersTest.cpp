/*
 * Tests the level-meter ballistics and the mini meters drawn from them. BallisticsFixture binds a
 * ballistics object to the node's left and right input amplitude keys at a chosen frame rate. It
 * steps the object one display frame per updateLevels call while the processor publishes peaks,
 * and the tests read the fast and slow dB levels, clip flashes and change flag directly. The
 * mini-meter tests write those fields by hand, render the component and probe pixels along each
 * slanted bar. The last three tests drive frames through onVBlankCallback: across showing and
 * hiding, with a real audio thread, and under a paint counter.
 */
#include "SlidersTestProcessor.h"
#include "support/AudioThreadRunner.h"
#include "support/PaintCounting.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/controls/QXVMeterBallistics.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVEffectPanelMiniMeter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orbitone::test;
using namespace QXVInterfaceDefines::Colors;

namespace
{
// Members are built in declaration order, so the processor exists before owner and ballistics take
// its address.
struct BallisticsFixture
{
    SlidersTestProcessor processor;
    QXVComponent owner{ &processor };
    QXVMeterBallistics ballistics{ &processor, &owner };

    explicit BallisticsFixture (double fps)
    {
        // The frame rate fixes the time step of each updateLevels call, which the fall limits in
        // the first test scale by.
        processor.setFrameRate (fps);
        ballistics.setNodeCache (&processor.node(), QXVProcessorNodeBase::INPUT_AMP_LEFT, QXVProcessorNodeBase::INPUT_AMP_RIGHT);
    }
    // Each call is one display frame; between calls only the processor's last published peaks
    // change what is read.
    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            ballistics.updateLevels();
    }
};
} // namespace

TEST (LevelMeters, BallisticsPerFrameAtEachFrameRate)
{
    for (const double fps : { 60.0, 30.0, 15.0 })
    {
        SCOPED_TRACE (juce::String (fps) + " fps");
        // The cast truncates, which is exact for the three rates tried.
        const int framesPerSecond = (int) fps;
        // Seconds per frame: at 60 fps dt is about 0.0167 s, so falls of 90 and 45 dB per second
        // allow 1.5 and 0.75 dB per frame.
        const float dt = 1.0f / (float) fps;

        {
            SCOPED_TRACE ("silence sits at the floor and stops repainting");
            BallisticsFixture f (fps);
            f.processor.publishInput (0.0f, 0.0f);
            // Three seconds of silence is enough to reach the -60 dB floor, checked by exact
            // equality.
            f.frames (3 * framesPerSecond);
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_EQ (f.ballistics.mFastLevelDb[c], -60.0f);
                EXPECT_EQ (f.ballistics.mSlowLevelDb[c], -60.0f);
            }
            // The flag is cleared by hand so the next step alone decides it; a step at the floor
            // with no flash must not set it.
            f.ballistics.mHasChanged = false;
            f.frames (1);
            EXPECT_FALSE (f.ballistics.mHasChanged);
        }
        {
            SCOPED_TRACE ("a steady half-scale peak converges to -6.02 dB");
            BallisticsFixture f (fps);
            f.processor.publishInput (0.5f, 0.5f);
            // Two seconds of a steady 0.5 peak settles both levels at 20 log10 (0.5), about -6.02
            // dB, within 0.01 dB.
            f.frames (2 * framesPerSecond);
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_NEAR (f.ballistics.mFastLevelDb[c], 20.0f * std::log10 (0.5f), 0.01f);
                EXPECT_NEAR (f.ballistics.mSlowLevelDb[c], 20.0f * std::log10 (0.5f), 0.01f);
            }
        }
        {
            SCOPED_TRACE ("a full-scale block, then silence");
            BallisticsFixture f (fps);
            f.processor.publishInput (1.0f, 1.0f);
            // One frame at full scale puts both levels straight at 0 dB and lights the flash
            // fully, so the rise is not rate-limited.
            f.frames (1);
            for (int c = 0; c < 2; ++c)
            {
                EXPECT_EQ (f.ballistics.mFastLevelDb[c], 0.0f);
                EXPECT_EQ (f.ballistics.mSlowLevelDb[c], 0.0f);
                EXPECT_EQ (f.ballistics.mClipFlash[c], 1.0f);
            }

            f.processor.publishInput (0.0f, 0.0f);
            // Over two seconds of silence, no frame's fall may exceed its rate times dt, with a
            // small float tolerance.
            for (int n = 1; n <= 2 * framesPerSecond; ++n)
            {
                SCOPED_TRACE ("frame " + juce::String (n) + " after the clip");
                const float fastBefore = f.ballistics.mFastLevelDb[0];
                const float slowBefore = f.ballistics.mSlowLevelDb[0];
                f.frames (1);
                const float fastFall = fastBefore - f.ballistics.mFastLevelDb[0];
                const float slowFall = slowBefore - f.ballistics.mSlowLevelDb[0];
                EXPECT_LE (fastFall, 90.0f * dt + 1.0e-4f);
                EXPECT_LE (slowFall, 45.0f * dt + 1.0e-4f);
                if (n == 1)
                {
                    // From the ceiling towards a floor half the range away, the limit is what holds.
                    EXPECT_NEAR (fastFall, 90.0f * dt, 1.0e-4f);
                    EXPECT_NEAR (slowFall, 45.0f * dt, 1.0e-4f);
                }
                for (int c = 0; c < 2; ++c)
                {
                    // The flash decays linearly over one second: at 60 fps frame 30 gives 1 - 30 /
                    // 60 = 0.5, and from frame n = fps on it is exactly 0.
                    if (n < framesPerSecond)
                        EXPECT_NEAR (f.ballistics.mClipFlash[c], 1.0f - (float) n / (float) fps, 1.0e-4f);
                    else
                        EXPECT_EQ (f.ballistics.mClipFlash[c], 0.0f) << "the flash goes out once the second has passed";
                }
            }
            // By now the fast level has reached the floor and the flash is out, so one more step
            // must leave the flag clear.
            if (fps == 60.0)
            {
                EXPECT_EQ (f.ballistics.mFastLevelDb[0], -60.0f);
                f.ballistics.mHasChanged = false;
                f.frames (1);
                EXPECT_FALSE (f.ballistics.mHasChanged) << "an expired flash keeps a silent meter still";
            }
        }
    }
}

// Only the two bound keys feed the meter; output levels and an unknown key show nothing, and the
// node's level map keeps its size.
TEST (LevelMeters, ReadsOnlyTheBoundKeysAndNeverGrowsTheLevelMap)
{
    BallisticsFixture f (60.0);
    // Compared at the end, so any lookup that inserted a missing key would show up as a larger
    // map.
    const auto keysBefore = f.processor.node().mMeterValues.size();

    f.processor.publishInput (0.0f, 0.0f);
    f.processor.publishOutput (1.0f, 1.0f);
    f.frames (4);
    // With output at full scale and input silent for four frames, reading an output key would have
    // lit the flash.
    EXPECT_EQ (f.ballistics.mClipFlash[0], 0.0f) << "output levels do not reach an input meter";

    // Left silent and right at full scale: the channels stay independent and only the right one
    // flashes.
    f.processor.publishInput (0.0f, 1.0f);
    f.frames (1);
    EXPECT_EQ (f.ballistics.mClipFlash[0], 0.0f);
    EXPECT_EQ (f.ballistics.mClipFlash[1], 1.0f);

    // A key the node does not publish reads as silence and is not added to the node's map.
    f.ballistics.setNodeCache (&f.processor.node(), "NO_SUCH_LEVEL", QXVProcessorNodeBase::INPUT_AMP_RIGHT);
    // Clears levels and flashes left from the earlier binding, so both flashes reflect only the
    // step after rebinding.
    f.ballistics.reset();
    f.processor.publishInput (1.0f, 1.0f);
    f.frames (1);
    EXPECT_EQ (f.ballistics.mClipFlash[0], 0.0f);
    EXPECT_EQ (f.ballistics.mClipFlash[1], 1.0f);
    EXPECT_EQ (f.processor.node().mMeterValues.size(), keysBefore);

    // Unbound: a step changes nothing.
    QXVMeterBallistics unbound (&f.processor, &f.owner);
    unbound.mHasChanged = false;
    unbound.updateLevels();
    EXPECT_FALSE (unbound.mHasChanged);
    EXPECT_EQ (unbound.mFastLevelDb[0], -60.0f);
}

namespace
{
// Every mini meter is 29 x 20 pixels, and the bar formulas below assume this size.
constexpr int meterWidth = 29, meterHeight = 20;

struct MiniMeters
{
    SlidersTestProcessor processor;
    QXVEffectPanelMiniMeter input{ &processor }, output{ &processor };

    MiniMeters()
    {
        for (auto* meter : { &input, &output })
            meter->setSize (meterWidth, meterHeight);
        input.setNodeAndIO (SlidersTestProcessor::effectNode, QXVMiniMeterTarget::Input);
        output.setNodeAndIO (SlidersTestProcessor::effectNode, QXVMiniMeterTarget::Output);
    }
};

// Writes only the fast levels and the flashes, so a render shows exact values without stepping the
// ballistics.
void setShown (QXVEffectPanelMiniMeter& meter, float leftDb, float rightDb, float leftFlash = 0.0f, float rightFlash = 0.0f)
{
    meter.mBallistics.mFastLevelDb[0] = leftDb;
    meter.mBallistics.mFastLevelDb[1] = rightDb;
    meter.mBallistics.mClipFlash[0] = leftFlash;
    meter.mBallistics.mClipFlash[1] = rightFlash;
}

// Pixels of a bar on one row: inside the input meter's left bar at row y lies x = 21 (1 - (y + 0.5) / 20) +
// 1.5.
int inputLeftBarX (int y)
{
    // Worked rows: y = 2 gives 21 x 0.875 + 1.5 = 19.875, so x 19; y = 10 gives 11.475, so x 11; y
    // = 17 gives 4.125, so x 4.
    return (int) (21.0f * (1.0f - ((float) y + 0.5f) / 20.0f) + 1.5f);
}
int inputRightBarX (int y)
{
    // The right bar runs parallel, five pixels further right on every row.
    return inputLeftBarX (y) + 5;
}
} // namespace

TEST (LevelMeters, MiniMetersLeanTowardsEachOtherAndFillFromTheBottom)
{
    MiniMeters m;
    TestWindow window (m.input, 80, 40);

    // Both channels at the floor light no row, so each probe sees the unlit MONO_400 within a
    // distance of 30.
    setShown (m.input, -60.0f, -60.0f);
    const auto unlit = renderComponent (m.input);
    for (int y : { 2, 10, 17 })
    {
        EXPECT_TRUE (pixelNear (unlit, inputLeftBarX (y), y, MONO_400, 30)) << "row " << y;
        EXPECT_TRUE (pixelNear (unlit, inputRightBarX (y), y, MONO_400, 30)) << "row " << y;
    }
    // Row 17 maps to x 4 and row 2 to x 19.
    EXPECT_LT (inputLeftBarX (17), inputLeftBarX (2)) << "the input bars lean right: their tops lie further right";

    // Left at -30 dB fills the lower half (y = 20 - 0.5 x 20 = 10); right at 0 dB fills it all.
    setShown (m.input, -30.0f, 0.0f);
    const auto half = renderComponent (m.input);
    // Row 12 lies below the halfway row 10 and is lit; row 7 lies above it and stays unlit.
    EXPECT_TRUE (pixelNear (half, inputLeftBarX (12), 12, PURPS_200, 30));
    EXPECT_TRUE (pixelNear (half, inputLeftBarX (7), 7, MONO_400, 30));
    EXPECT_TRUE (pixelNear (half, inputRightBarX (2), 2, PURPS_200, 30));

    // A clip turns the lit part red; half a flash is still fully red (2 x 0.5^2 = 0.5 mixes halfway).
    setShown (m.input, -30.0f, -30.0f, 1.0f, 0.5f);
    const auto clipped = renderComponent (m.input);
    EXPECT_TRUE (pixelNear (clipped, inputLeftBarX (15), 15, RED_100, 30));
    // A full flash on the left gives pure RED_100; the right bar at flash 0.5 is expected halfway
    // between purple and red.
    EXPECT_TRUE (pixelNear (clipped, inputRightBarX (15), 15, PURPS_200.interpolatedWith (RED_100, 0.5f), 30));
    EXPECT_TRUE (pixelNear (clipped, inputLeftBarX (5), 5, MONO_400, 30)) << "above the level the bar stays unlit";

    // The output meter mirrors the input meter: the input's left bar is the output's right bar.
    setShown (m.input, -30.0f, -12.0f, 0.0f, 0.6f);
    setShown (m.output, -12.0f, -30.0f, 0.6f, 0.0f);
    const auto inputImage = renderComponent (m.input);
    const auto outputImage = renderComponent (m.output);
    // Column x of the input image goes to column 28 - x, so the result can be compared with the
    // output meter.
    juce::Image mirrored (juce::Image::ARGB, meterWidth, meterHeight, true);
    for (int y = 0; y < meterHeight; ++y)
        for (int x = 0; x < meterWidth; ++x)
            mirrored.setPixelAt (meterWidth - 1 - x, y, inputImage.getPixelAt (x, y));
    // Each pixel may differ by a colour distance of up to 24, and at most six pixels may go past
    // that.
    EXPECT_LE (countDifferingPixels (mirrored, outputImage, 24), 6) << "only antialiasing at the rounded corners may differ";

    // The sheet: unlit, half, clipped, then the mirrored pair, at four times the size.
    juce::Image sheet (juce::Image::ARGB, (meterWidth + 4) * 5 * 4, meterHeight * 4, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (MONO_800);
        int x = 0;
        for (const auto* image : { &unlit, &half, &clipped, &inputImage, &outputImage })
        {
            // Each image is scaled fourfold into its cell; the 4 px gap between cells shows the
            // MONO_800 fill.
            g.drawImage (*image, juce::Rectangle<float> ((float) x, 0.0f, meterWidth * 4.0f, meterHeight * 4.0f),
                         juce::RectanglePlacement::stretchToFit);
            x += (meterWidth + 4) * 4;
        }
    }
    writeSnapshot (sheet, "mini-meters");
}

TEST (LevelMeters, MiniMeterStepsWhileShowingAndStartsEmptyWhenShownAgain)
{
    MiniMeters m;
    // Published before the first frame, so the first callback reads a full-scale left and a
    // half-scale right peak.
    m.processor.publishInput (1.0f, 0.5f);
    {
        TestWindow window (m.input, 80, 40);
        m.input.mBallistics.mHasChanged = false;
        // While the meter is showing, a frame steps the ballistics; the repaint it causes clears
        // mHasChanged again.
        m.input.onVBlankCallback();
        EXPECT_EQ (m.input.mBallistics.mFastLevelDb[0], 0.0f);
        EXPECT_EQ (m.input.mBallistics.mClipFlash[0], 1.0f);
        EXPECT_FALSE (m.input.mBallistics.mHasChanged) << "the meter repaints and clears the flag";
    }

    // Hidden (its window closed): the frame resets it to empty bars, ready to repaint when shown.
    m.input.onVBlankCallback();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (m.input.mBallistics.mFastLevelDb[c], -60.0f);
        EXPECT_EQ (m.input.mBallistics.mSlowLevelDb[c], -60.0f);
        EXPECT_EQ (m.input.mBallistics.mClipFlash[c], 0.0f);
        EXPECT_EQ (m.input.mBallistics.mAveragedPeak[c], 0.0f);
    }
    EXPECT_TRUE (m.input.mBallistics.mHasChanged);

    // An unbound meter shows two unlit bars and steps nothing.
    QXVEffectPanelMiniMeter unbound (&m.processor);
    unbound.setSize (meterWidth, meterHeight);
    unbound.resized();
    TestWindow window (unbound, 80, 40);
    unbound.onVBlankCallback();
    EXPECT_EQ (unbound.mBallistics.mFastLevelDb[0], -60.0f);
    // Row 10 of the left bar keeps the unlit colour.
    EXPECT_TRUE (pixelNear (renderComponent (unbound), inputLeftBarX (10), 10, MONO_400, 30));
}

TEST (LevelMeters, MetersReadLevelsWhileAudioRuns)
{
    SlidersTestProcessor processor;
    QXVEffectPanelMiniMeter input (&processor), output (&processor);
    for (auto* meter : { &input, &output })
        meter->setSize (meterWidth, meterHeight);
    input.setNodeAndIO (SlidersTestProcessor::effectNode, QXVMiniMeterTarget::Input);
    output.setNodeAndIO (SlidersTestProcessor::effectNode, QXVMiniMeterTarget::Output);
    juce::Component both;
    both.setSize (80, 40);
    both.addAndMakeVisible (input);
    both.addAndMakeVisible (output);
    output.setTopLeftPosition (40, 0);
    TestWindow window (both, 80, 40);

    AudioThreadRunner runner (processor.processor());
    // Waits for the warm-up blocks plus eight more, so levels have been published before the first
    // frame.
    ASSERT_TRUE (runner.waitForBlocks (AudioThreadRunner::warmUpBlocks + 8));
    float loudest = -60.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        input.onVBlankCallback();
        output.onVBlankCallback();
        // Keeps the loudest fast left level over 120 frames rather than only the last one.
        loudest = std::max (loudest, input.mBallistics.mFastLevelDb[0]);
        // Lets the message loop run repaints between frames.
        pumpMessages (1);
    }
    // More blocks after the frames make sure audio ran alongside them; the runner's allocation
    // count must stay zero.
    ASSERT_TRUE (runner.waitForBlocks (4));
    EXPECT_GT (loudest, -40.0f) << "the runner's sine reaches the input meter";
    EXPECT_EQ (runner.getAllocations(), 0);
}

// A steady signal's peaks wobble in the last digits: the levels move, the lit rows do not, and the
// meter paints nothing; a level that crosses a row paints again.
TEST (LevelMeters, MiniMeterPaintsOnlyWhenItsLitRowsOrColourChange)
{
    using CountingMeter = orbitone::test::PaintCounting<QXVEffectPanelMiniMeter>;

    SlidersTestProcessor processor;
    CountingMeter meter (&processor);
    meter.setSize (meterWidth, meterHeight);
    meter.setNodeAndIO (SlidersTestProcessor::effectNode, QXVMiniMeterTarget::Input);
    TestWindow window (meter, 80, 40);

    // Each frame publishes a peak, steps the meter and pumps messages, so any repaint it triggered
    // is painted and counted.
    const auto frames = [&] (float peak, int count) {
        for (int i = 0; i < count; ++i)
        {
            // Alternate within a thousandth of a decibel.
            const float wobble = (i % 2 == 0) ? 1.0f : 1.0001f;
            processor.publishInput (peak * wobble, peak * wobble);
            meter.onVBlankCallback();
            pumpMessages (5);
        }
    };

    frames (0.5f, 60); // settles at -6 dB
    // Drains the paints left over from settling before the count is reset to zero.
    ASSERT_TRUE (window.settlePaints());
    meter.paints = 0;
    frames (0.5f, 60);
    EXPECT_NE (meter.mBallistics.mFastLevelDb[0], -60.0f);
    EXPECT_EQ (meter.paints, 0) << "levels that stay on their rows repaint nothing";

    // 0.1 is -20 dB, 14 dB below the settled -6 dB.
    frames (0.1f, 30);
    // Paints arrive asynchronously, so the check waits up to eventWaitMilliseconds for one.
    EXPECT_TRUE (waitUntil ([&] { return meter.paints > 0; }, eventWaitMilliseconds)) << "a fall of 14 dB crosses rows";
}
