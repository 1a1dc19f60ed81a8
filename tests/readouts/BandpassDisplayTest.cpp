/*
 * Checks the bandpass response display against a filter it reads from. It covers the mapping from
 * dB to rows, the drawn curve against the filter's own computed response, the rounded outline the
 * display shares with the pad, the frequency points rebuilt when the width changes, and repaints
 * driven by the filter's refresh flags. DisplayFixture ties a CountingDisplay to a FakeFilter and
 * to three parameters of a ToolkitTestProcessor; the tests prepare the filter, render the
 * component to an image and read pixel alpha column by column. The last test instead points a
 * display at the filter inside a running node and moves parameters while an audio thread processes
 * blocks.
 */
#include "support/AudioThreadRunner.h"
#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "engine/QXVOrbitoneNode.h"
#include "engine/dsp/QXVVariableBandpass.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVVariableBandpassDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orbitone::test;

namespace
{
// Parameter indices of the processor; the pad is bound to all three.
constexpr int feedback = 15, filterFrequency = 17, filterWidth = 18;
// Display size: the curve has W + 1 points, one at each column edge, and rows 0 to H span +12 dB
// down to -36 dB.
constexpr int W = 214, H = 120;

// A display that counts the curves it paints.
struct CountingDisplay : QXVVariableBandpassDisplay
{
    using QXVVariableBandpassDisplay::QXVVariableBandpassDisplay;
    // Counts each curve paint before handing on to the base, so tests can tell whether a vblank or
    // a render drew the curve.
    void _paintResponse (juce::Graphics& g, const juce::Path& path) override
    {
        ++paints;
        QXVVariableBandpassDisplay::_paintResponse (g, path);
    }
    int paints = 0;
};

// A feedback filter on its own, prepared and settled on a band.
struct FakeFilter
{
    QXVVariableBandpass filter;

    // Runs 64 silent samples so the per-sample processing has worked on the band just set before
    // the display reads it; UnpreparedOrUnattachedDrawsNothing shows the display draws nothing
    // until this has run.
    void prepareOn (float centreHz, float width)
    {
        filter.prepareToPlay (48000.0f, 512.0f);
        filter.setBand (centreHz, width, true);
        for (int i = 0; i < 64; ++i)
        {
            float l = 0.0f, r = 0.0f;
            filter.processSample (l, r);
        }
    }
    // The response the curve must show, in dB.
    double levelDb (float hz)
    {
        // Multiplies the magnitudes of the two stages at hz, using only the first response of each
        // stage's pair and skipping the lower stage when it is inactive. 20·log10 then gives dB,
        // so a gain of 10 reads +20 dB, and a zero magnitude gives minus infinity, which callers
        // treat as under the floor.
        std::complex<float> ul, ur, ll, lr;
        filter.mUpperFilter.getComplexResponseForFrequency (hz, ul, ur);
        filter.mLowerFilter.getComplexResponseForFrequency (hz, ll, lr);
        const auto m = std::abs (ul) * (filter.mLowerFilterActive ? std::abs (ll) : 1.0f);
        return 20.0 * std::log10 ((double) m);
    }
};

struct DisplayFixture
{
    ToolkitTestProcessor processor;
    FakeFilter fake;
    CountingDisplay display { &processor };

    // Bounds are set before anything reads mPoints, because the point list is sized from the
    // width; mFilter points at the fake's filter, so the coefficients it publishes are what the
    // curve shows.
    DisplayFixture()
    {
        display.mRoundTopLeft = display.mRoundTopRight = true;
        display.setBounds (0, 0, W, H);
        display.mFilter = &fake.filter;
        display.mPad->setParameters (&processor.parameter (filterFrequency), &processor.parameter (filterWidth),
                                     &processor.parameter (feedback));
    }
    // The curve alone, without the pad's handle.
    juce::Image renderCurve()
    {
        // Hiding the pad leaves only the curve and its fill in the image; the pad is shown again
        // so later renders and hover checks see the handle.
        display.mPad->setVisible (false);
        auto image = renderComponent (display);
        display.mPad->setVisible (true);
        return image;
    }
};

// The first row from the top whose pixel in the column is visibly drawn; -1 for an empty column.
int topOfColumn (const juce::Image& image, int x)
{
    // Scans down from row 0 and counts only alpha above 0x30 as drawn, so faint antialiased
    // fringes above the stroke don't move the top.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 0x30)
            return y;
    return -1;
}

bool isBlank (const juce::Image& image)
{
    // Any pixel with nonzero alpha, however faint, makes the image non-blank.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (BandpassDisplay, LevelLawPutsMinus36AtTheBottomAndPlus12AtTheTop)
{
    DisplayFixture f;
    struct Case
    {
        double db;
        float y;
    };
    // The law is y = H - H·(dB + 36) / 48: 0 dB gives 120 - 90 = 30, and -24 dB gives 120 - 30 =
    // 90. Anything under -36 dB goes to H + 1 = 121, one row below the display, so it cannot show.
    // pow turns each dB value into the linear magnitude the method takes.
    for (const auto& c : { Case { 12.0, 0.0f }, Case { 0.0, 30.0f }, Case { -24.0, 90.0f }, Case { -36.0, 120.0f }, Case { -36.5, 121.0f }, Case { -200.0, 121.0f } })
        EXPECT_NEAR (f.display._levelForMagnitude ((float) std::pow (10.0, c.db / 20.0), (float) H), c.y, 1e-3f) << c.db << " dB";
}

TEST (BandpassDisplay, DrawsTheResponseAndClipsWhatLiesBelowTheFloor)
{
    struct Case
    {
        bool secondStage;
        bool lowestColumnDrawn;
    };
    // With both stages, the lowest column (19 Hz) lies under the floor and stays empty; with the
    // first stage alone it is drawn.
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        SCOPED_TRACE (c.secondStage ? "both stages" : "first stage only");
        DisplayFixture f;
        f.fake.filter.mLowerFilterActive = c.secondStage;
        f.fake.prepareOn (2000.0f, 0.3f);
        const auto image = f.renderCurve();

        int checked = 0;
        for (int x : { 0, 30, 70, 100, 130, 160, 200, 213 })
        {
            const auto db = f.fake.levelDb (f.display.mPoints[(size_t) x].second);
            const auto top = topOfColumn (image, x);
            // A column under -36.5 dB must be empty. Columns between -36.5 and -35 dB sit on the
            // floor and are checked by neither branch.
            if (db < -36.5)
            {
                EXPECT_EQ (top, -1) << "column " << x << " at " << db << " dB lies under the floor";
                continue;
            }
            if (db > -35.0)
            {
                // The stroke joins the neighbouring columns: on a slope its top is the higher one.
                const auto level = [&] (int column) { return (float) H - (float) H * ((float) f.fake.levelDb (f.display.mPoints[(size_t) juce::jlimit (0, W, column)].second) + 36.0f) / 48.0f; };
                const auto highest = juce::jmin (level (x - 1), level (x), level (x + 1));
                // The top may lie up to 1.5 pixels above the highest neighbouring level and 1.5
                // pixels below the column's own level, which leaves room for the stroke's width
                // and antialiasing.
                EXPECT_GE ((float) top, highest - 1.5f) << "column " << x << " at " << db << " dB";
                EXPECT_LE ((float) top, level (x) + 1.5f) << "column " << x << " at " << db << " dB";
                ++checked;
            }
        }
        // At least three of the eight sampled columns must lie clearly above the floor, so a curve
        // that is almost wholly clipped cannot pass.
        EXPECT_GE (checked, 3);
        EXPECT_EQ (topOfColumn (image, 0) >= 0, c.lowestColumnDrawn);
    }
}

TEST (BandpassDisplay, UnpreparedOrUnattachedDrawsNothing)
{
    DisplayFixture f;
    // Blank before prepareOn, drawn after it, and blank again once mFilter is cleared, even though
    // the filter stays prepared.
    EXPECT_TRUE (isBlank (f.renderCurve()));
    f.fake.prepareOn (1000.0f, 0.5f);
    EXPECT_FALSE (isBlank (f.renderCurve()));
    f.display.mFilter = nullptr;
    EXPECT_TRUE (isBlank (f.renderCurve()));
}

TEST (BandpassDisplay, TopCornersAreRoundedAndThePadSharesTheOutline)
{
    DisplayFixture f;
    // The filter is prepared without setBand or any processing, and a coefficient set is then
    // published directly for both sides at 48 kHz; with the lower stage off, only this set shapes
    // the curve.
    f.fake.filter.prepareToPlay (48000.0f, 512.0f);
    f.fake.filter.mLowerFilterActive = false;
    // A flat +20 dB response fills the whole display, so only the outline limits the fill.
    QXVIIRCoefficients loud;
    loud.b0 = 10.0;
    f.fake.filter.mUpperFilter.mPublishedCoefficients.publish ({ loud, loud }, 48000.0f);
    // A white fill makes inside pixels nearly opaque, so alpha alone tells inside from outside.
    f.display.mFillTopColour = f.display.mFillBottomColour = juce::Colours::white;

    const auto image = f.renderCurve();
    // Both top corner pixels and (1,1) fall outside the outline, while the top middle, the left
    // edge eight rows down and both bottom corners are filled, so only the top corners are
    // rounded.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (W - 1, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (W / 2, 0).getAlpha(), 240);
    EXPECT_GT (image.getPixelAt (0, 8).getAlpha(), 240);
    EXPECT_GT (image.getPixelAt (0, H - 1).getAlpha(), 240);
    EXPECT_GT (image.getPixelAt (W - 1, H - 1).getAlpha(), 240);
    // The pad clips its drawing to the very path the display uses.
    EXPECT_TRUE (f.display.mPad->mClipPath == f.display.mClipPath);
}

TEST (BandpassDisplay, PointsFollowTheWidthOnly)
{
    DisplayFixture f;
    // W + 1 points running from 19 Hz at the first to 22050 Hz at the last.
    EXPECT_EQ (f.display.mPoints.size(), (size_t) W + 1);
    EXPECT_FLOAT_EQ (f.display.mPoints.front().second, 19.0f);
    EXPECT_NEAR (f.display.mPoints.back().second, 22050.0f, 0.01f);

    const auto* kept = f.display.mPoints.data();
    // A height change keeps the same buffer, so the points depend on the width alone. Widening by
    // one adds a point at x = W + 1, and the list still ends at 22050 Hz.
    f.display.setSize (W, H + 40);
    EXPECT_EQ (f.display.mPoints.data(), kept);
    EXPECT_EQ (f.display.mPoints.size(), (size_t) W + 1);

    f.display.setSize (W + 1, H + 40);
    EXPECT_EQ (f.display.mPoints.size(), (size_t) W + 2);
    EXPECT_FLOAT_EQ (f.display.mPoints[(size_t) W + 1].first, (float) W + 1.0f);
    EXPECT_NEAR (f.display.mPoints.back().second, 22050.0f, 0.01f);
}

TEST (BandpassDisplay, RepaintsOnlyOnFlaggedFramesAndClearsTheFlags)
{
    DisplayFixture f;
    f.fake.prepareOn (1000.0f, 0.5f);
    TestWindow window (f.display, W, H);
    auto& filter = f.fake.filter;

    // The first frame takes the flags the filter started with.
    f.display.onVBlankCallback();
    // All three flags must be cleared by that first frame, so the frames below start unflagged.
    EXPECT_FALSE (filter.mDisplayNeedsRefresh.load() || filter.mUpperFilter.mCoefficientsUpdated.load()
                  || filter.mLowerFilter.mCoefficientsUpdated.load());

    // Unflagged frames paint nothing, counted once the paints of the window's opening are made.
    ASSERT_TRUE (window.settlePaints());
    f.display.paints = 0;
    for (int frame = 0; frame < 3; ++frame)
        f.display.onVBlankCallback();
    pumpMessages (100);
    EXPECT_EQ (f.display.paints, 0);

    // Any one flag alone is enough: the frame that sees it clears it at once, and the paint
    // follows later, hence waitUntil rather than a direct check.
    for (auto* flag : { &filter.mDisplayNeedsRefresh, &filter.mUpperFilter.mCoefficientsUpdated, &filter.mLowerFilter.mCoefficientsUpdated })
    {
        f.display.paints = 0;
        flag->store (true);
        f.display.onVBlankCallback();
        EXPECT_FALSE (flag->load());
        EXPECT_TRUE (waitUntil ([&] { return f.display.paints > 0; }, eventWaitMilliseconds));
    }

    // A hidden display leaves the flag for the frame it is shown again.
    f.display.setVisible (false);
    filter.mLowerFilter.mCoefficientsUpdated.store (true);
    f.display.onVBlankCallback();
    EXPECT_TRUE (filter.mLowerFilter.mCoefficientsUpdated.load());
}

TEST (BandpassDisplay, HandleStyleOneHoveredAndNotAndSnapshot)
{
    namespace C = QXVInterfaceDefines::Colors;
    DisplayFixture f;
    f.fake.prepareOn (1000.0f, 0.35f);
    // The width parameter is set to 0.35 too, matching the width the filter was prepared on.
    f.processor.parameter (filterWidth).setValue (0.35f);
    TestWindow window (f.display, W, H, C::MONO_900);
    pumpMessages (50);

    // The handle's centre in display coordinates; converting it to screen coordinates lets the
    // real pointer be warped onto it.
    const auto centre = f.display.mPad->mHandleBounds.getCentre().roundToInt();
    const auto ring = centre + juce::Point<int> (9, 0); // between inset 5 and the outer edge
    const auto onScreen = f.display.localPointToGlobal (centre);

    // The pointer parked 150 pixels right of and 300 below the handle gives the unhovered render,
    // and the pointer on the centre gives the hovered one. It is parked away again afterwards so
    // later tests start unhovered.
    ASSERT_TRUE (warpPointerTo (onScreen.x + 150, onScreen.y + 300));
    pumpMessages (50);
    const auto idle = renderComponent (f.display);
    ASSERT_TRUE (warpPointerTo (onScreen.x, onScreen.y));
    pumpMessages (50);
    const auto hovered = renderComponent (f.display);
    warpPointerTo (onScreen.x + 150, onScreen.y + 300);

    EXPECT_TRUE (pixelNear (idle, centre.x, centre.y, C::PURPS_200, 8));
    EXPECT_TRUE (pixelNear (hovered, centre.x, centre.y, C::MONO_000, 8));
    EXPECT_TRUE (pixelNear (idle, centre.x + 5, centre.y, C::PURPS_100, 12)); // the ring between insets 5 and 7
    // Hovered, the outer disc shows a quarter of PINK_100 over what lies beneath.
    EXPECT_GT (colourDistance (hovered.getPixelAt (ring.x, ring.y), idle.getPixelAt (ring.x, ring.y)), 20);

    // The idle and hovered renders side by side, 10 pixels apart, on the window's background
    // colour, written as the "bandpass" snapshot.
    juce::Image sheet (juce::Image::ARGB, W * 2 + 10, H, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (C::MONO_900);
        g.drawImageAt (idle, 0, 0);
        g.drawImageAt (hovered, W + 10, 0);
    }
    writeSnapshot (sheet, "bandpass");
}

TEST (BandpassDisplayThreads, ReadsTheNodesFilterWhileAudioRuns)
{
    ToolkitTestProcessor processor;
    AudioThreadRunner audio (processor.processor());
    // Waits past the runner's warm-up plus two blocks before the display attaches to the node.
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 2));

    // Node 3 is cast to the node type; the display then reads that node's feedback filter, the one
    // the audio thread updates.
    auto* node = dynamic_cast<QXVOrbitoneNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (3));
    ASSERT_NE (node, nullptr);
    CountingDisplay display (&processor);
    display.setBounds (0, 0, W, H);
    display.mFilter = &node->mCore.getFeedbackFilterForDisplay();
    display.mPad->setParameters (&processor.parameter (filterFrequency), &processor.parameter (filterWidth), &processor.parameter (feedback));

    // Each frame moves both parameters, waits one block so the audio thread can recompute and
    // publish, then runs a vblank and a render. 40 paints means every frame drew the curve, and
    // the audio thread must have allocated nothing and produced finite output throughout.
    for (int frame = 0; frame < 40; ++frame)
    {
        // The band moves as a drag would move it; the audio thread recomputes and publishes.
        processor.parameter (filterFrequency).setValueNotifyingHost (0.5f + 0.4f * std::sin ((float) frame * 0.4f));
        processor.parameter (filterWidth).setValueNotifyingHost (0.5f + 0.3f * std::cos ((float) frame * 0.3f));
        audio.waitForBlocks (1);
        display.onVBlankCallback();
        renderComponent (display);
    }
    EXPECT_EQ (display.paints, 40);
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());
}
