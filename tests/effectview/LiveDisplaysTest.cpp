// The LFO display's traces and the feedback-filter display's hold on the spectrum analyser.
#include "EffectViewFixture.h"
#include "support/PaintCounting.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "engine/dsp/QXVVariableBandpass.h"
#include "graph/QXVNodeHandler_Parameters.h"

#include "ui/views/QXVEffectMorphingLFODisplay.h"
#include "ui/views/QXVOrbitoneFilterDisplay.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
void paintOnce (juce::Component& component)
{
    // Gives the image at least 1 by 1 pixels, so a component with zero width or height still gets
    // a valid image to paint into.
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    juce::Graphics g (image);
    // Painting is what makes the LFO display pull values from the node's rings into its histories,
    // as the tests below rely on.
    component.paintEntireComponent (g, false);
}

bool allAt (const std::vector<float>& history, float y)
{
    // Compares with a tolerance of 1e-4 pixels; an empty history counts as all at y.
    return std::all_of (history.begin(), history.end(), [y] (float v) { return std::abs (v - y) < 1.0e-4f; });
}
} // namespace

TEST (LfoDisplay, LayoutPutsTheCentreLineAt28AndAHalf)
{
    QXVEffectMorphingLFODisplay display (nullptr);
    display.setBounds (0, 0, 159, 57);
    // 28.5 is half the height of 57, and midway between 6 (value 1) and 51 (value 0).
    EXPECT_FLOAT_EQ (display.getCentreY(), 28.5f);
    EXPECT_FLOAT_EQ (display.yOfValue (1.0f), 6.0f);
    EXPECT_FLOAT_EQ (display.yOfValue (0.0f), 51.0f);
    // One history value for each pixel column: width 159 gives 159 entries.
    EXPECT_EQ (display.getFirstHistory().size(), 159u);
    paintOnce (display); // no node: the traces stay flat
    EXPECT_TRUE (allAt (display.getFirstHistory(), 28.5f));
}

TEST (LfoDisplay, DepthZeroOrBypassKeepsBothTracesOnTheCentreLine)
{
    struct Case
    {
        const char* name;
        float depth;
        bool bypass;
    };
    // Each case builds its own fixture, so the bypass case does not inherit the depth of the
    // first.
    for (const auto& c : { Case { "depth 0", 0.0f, false }, Case { "bypass", 1.0f, true } })
    {
        EffectViewFixture fixture;
        // Values are mapped ones: depth 0 in the first case, full depth 1 with bypass on in the
        // second.
        fixture.set (QXVOrbitoneNodeDefines::ModDepth, c.depth);
        fixture.set (QXVOrbitoneNodeDefines::ModRate, 1.0f);
        fixture.setProperty ("ModBypassActive", c.bypass);

        QXVEffectMorphingLFODisplay display (fixture.processor.get());
        display.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
        display.setBounds (0, 0, 159, 57);
        // 200 blocks of 512 at 48 kHz is 102400 samples, about 2.1 seconds, for parameter ramps to
        // settle.
        fixture.runBlocks (200);
        paintOnce (display);
        EXPECT_TRUE (allAt (display.getFirstHistory(), 28.5f)) << c.name;
        EXPECT_TRUE (allAt (display.getSecondHistory(), 28.5f)) << c.name;
    }
}

TEST (LfoDisplay, KeepsTheNewestValuesAndAResizeFlattensThem)
{
    EffectViewFixture fixture;
    fixture.set (QXVOrbitoneNodeDefines::ModDepth, 1.0f);
    QXVEffectMorphingLFODisplay display (fixture.processor.get());
    display.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    display.setBounds (0, 0, 159, 57);

    // More blocks than columns between two frames: only the newest 159 values remain, in order.
    auto& ring = *fixture.node->mCircularBuffers[0];
    auto& secondRing = *fixture.node->mCircularBuffers[1];
    float scratch[512];
    while (ring.getNumReady() > 0)
        ring.pop (scratch, 512);
    while (secondRing.getNumReady() > 0)
        secondRing.pop (scratch, 512);
    // The first ring alternates 0 and 1, so the column order shows in the history; the second
    // holds 0.25 throughout.
    for (int i = 0; i < 300; ++i)
    {
        ring.push ((float) (i % 2));
        secondRing.push (0.25f);
    }
    paintOnce (display);
    const auto history = display.getFirstHistory();
    ASSERT_EQ (history.size(), 159u);
    // Value 299 (odd, so 1) is the newest, at the right.
    for (size_t i = 0; i < history.size(); ++i)
        EXPECT_FLOAT_EQ (history[i], display.yOfValue ((float) ((300 - 159 + (int) i) % 2))) << i;
    EXPECT_TRUE (allAt (display.getSecondHistory(), display.yOfValue (0.25f)));

    // A new width gives a new history length, with every column back on the centre line.
    display.setBounds (0, 0, 120, 57);
    EXPECT_EQ (display.getFirstHistory().size(), 120u);
    EXPECT_TRUE (allAt (display.getFirstHistory(), display.getCentreY()));
}

// The editor stayed closed until long after the node filled the rings: the display opens on the
// values of the last moments, not on the first ones the rings took.
TEST (LfoDisplay, AfterTheRingsFilledUpWithTheEditorClosedItShowsTheNewestValues)
{
    EffectViewFixture fixture;
    QXVEffectMorphingLFODisplay display (fixture.processor.get());
    display.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    display.setBounds (0, 0, 159, 57);

    auto& ring = *fixture.node->mCircularBuffers[0];
    auto& secondRing = *fixture.node->mCircularBuffers[1];
    // The first capacity pushes fill the ring with zeros, then 1000 ones follow; 1000 exceeds the
    // 159 columns, so a display reading the newest values sees only ones.
    for (int i = 0; i < ring.getCapacity() + 1000; ++i)
    {
        ring.push (i < ring.getCapacity() ? 0.0f : 1.0f);
        secondRing.push (i < secondRing.getCapacity() ? 0.0f : 1.0f);
    }
    paintOnce (display);
    EXPECT_TRUE (allAt (display.getFirstHistory(), display.yOfValue (1.0f)));
    EXPECT_TRUE (allAt (display.getSecondHistory(), display.yOfValue (1.0f)));
}

// Frames on screen: a still LFO scrolls identical columns and paints nothing; values that change
// the traces paint on the next frame.
TEST (LfoDisplay, PaintsOnlyWhenItsTracesChange)
{
    using CountingDisplay = orbitone::test::PaintCounting<QXVEffectMorphingLFODisplay>;

    EffectViewFixture fixture;
    fixture.set (QXVOrbitoneNodeDefines::ModDepth, 0.0f);
    CountingDisplay display (fixture.processor.get());
    display.setNodeId (QXVOrbitoneNodeDefines::NODE_ID);
    display.setBounds (0, 0, 159, 57);
    // Puts the display on screen, so the counted paints are real window repaints.
    TestWindow window (display, 159, 57);

    // Each frame renders two blocks, then runs the display's frame callback and lets the repaint
    // happen.
    const auto frames = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            fixture.runBlocks (2);
            display.onVBlankCallback();
            pumpMessages (10);
        }
    };
    frames (100); // more columns than the display is wide: the traces lie flat
    // Lets pending repaints finish before the counter is cleared.
    ASSERT_TRUE (window.settlePaints());
    display.paints = 0;
    frames (60);
    EXPECT_EQ (display.paints, 0) << "a flat trace scrolling costs no paint";

    auto& ring = *fixture.node->mCircularBuffers[0];
    auto& secondRing = *fixture.node->mCircularBuffers[1];
    // One new value in each ring, different from the flat line at depth 0.
    ring.push (1.0f);
    secondRing.push (0.5f);
    display.onVBlankCallback();
    EXPECT_TRUE (waitUntil ([&] { return display.paints > 0; }, eventWaitMilliseconds)) << "a new value moves the trace";
    // The newest value goes to the last column, at the right.
    EXPECT_FLOAT_EQ (display.getFirstHistory().back(), display.yOfValue (1.0f));
}

//==============================================================================
TEST (FilterDisplay, AnalyserRunsOnlyWhileTheDisplayShows)
{
    EffectViewFixture fixture;
    auto& analyser = *fixture.node->mAnalyser;
    {
        // A plain component that is never on the desktop, so the display inside is not showing
        // until addToDesktop.
        juce::Component window;
        QXVOrbitoneFilterDisplay display (fixture.processor.get());
        window.addAndMakeVisible (display);
        display.setBounds (0, 0, 214, 68);
        window.setBounds (0, 0, 300, 100);

        // A frame before any node is bound must leave the analyser inactive.
        display.onVBlankCallback();
        EXPECT_FALSE (analyser.isProcessActive()) << "no node bound yet";

        display.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);
        display.onVBlankCallback();
        EXPECT_FALSE (analyser.isProcessActive()) << "a window that is not on the desktop does not show";

        window.addToDesktop (0);
        window.setVisible (true);
        // ASSERT since the checks below need a display that really shows.
        ASSERT_TRUE (display.isShowing());
        display.onVBlankCallback();
        EXPECT_TRUE (analyser.isProcessActive());
        paintOnce (display);

        // Hidden while the node is released: withdrawn all the same.
        fixture.node->releaseResources();
        ASSERT_FALSE (fixture.node->isPrepared());
        window.setVisible (false);
        display.onVBlankCallback();
        EXPECT_FALSE (analyser.isProcessActive());

        // Prepared again at the fixture's rate and block size before showing again.
        fixture.node->prepareToPlay (48000.0, 512);
        window.setVisible (true);
        display.onVBlankCallback();
        EXPECT_TRUE (analyser.isProcessActive()) << "showing again registers again";
    }
    // The display is destroyed at the end of the block above, and the analyser must then be
    // inactive.
    EXPECT_FALSE (analyser.isProcessActive()) << "destroying the display leaves the registry";
}

TEST (FilterDisplay, ConnectingBindsTheBandpassDisplayToTheFilterAndItsPadToTheParameters)
{
    EffectViewFixture fixture;
    fixture.set (QXVOrbitoneNodeDefines::Feedback, 0.5f);
    fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterFrequency, 1000.0f);
    // 20 blocks let the set values reach the node before the display reads them.
    fixture.runBlocks (20);

    QXVOrbitoneFilterDisplay display (fixture.processor.get());
    display.setBounds (0, 0, 214, 68);
    auto& bandpass = display.getBandpassDisplay();
    auto& pad = *bandpass.mPad;
    EXPECT_EQ (bandpass.getBounds(), display.getLocalBounds());
    // Only the top two corners of the bandpass display are rounded.
    EXPECT_TRUE (bandpass.mRoundTopLeft && bandpass.mRoundTopRight && ! bandpass.mRoundBottomLeft && ! bandpass.mRoundBottomRight);

    display.connectToNode (QXVOrbitoneNodeDefines::NODE_ID, nullptr);
    EXPECT_FALSE (display.isCallingVBlankCallback()) << "nothing runs without a node";
    EXPECT_EQ (bandpass.mFilter, nullptr);
    // A frame callback with no node bound is run as well.
    display.onVBlankCallback();

    display.connectToNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);
    // The bandpass display draws the core's feedback filter itself, not a copy taken through the
    // parameters.
    EXPECT_EQ (bandpass.mFilter, &fixture.node->mCore.getFeedbackFilterForDisplay());
    EXPECT_TRUE (bandpass.isCallingVBlankCallback());
    EXPECT_TRUE (display.isCallingVBlankCallback());
    EXPECT_EQ (pad.mXParameter, fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterFrequency));
    EXPECT_EQ (pad.mYParameter, fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth));
    EXPECT_EQ (pad.mZParameter, fixture.parameter (QXVOrbitoneNodeDefines::Feedback));

    // The handle sits on the parameters' mapped values and follows them.
    const auto handleAt = [&] {
        return juce::Point<float> { pad.getXFromMappedValue (fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterFrequency)->getMappedValue()),
                                    pad.getYFromMappedValue (fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth)->getMappedValue()) };
    };
    // 0.01 pixels of tolerance: the handle's centre must match the computed spot.
    EXPECT_LT (pad.mHandleBounds.getCentre().getDistanceFrom (handleAt()), 0.01f);
    fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterFrequency, 5000.0f);
    fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth, 0.8f);
    EXPECT_LT (pad.mHandleBounds.getCentre().getDistanceFrom (handleAt()), 0.01f);
    // The frequency of 5000 lands within half a pixel of its column.
    EXPECT_NEAR (pad.mHandleBounds.getCentreX(), pad.getXFromMappedValue (5000.0f), 0.5f);

    // On screen, a drag to the right raises the filter frequency; the curve draws in purple over
    // the spectrum, its peak at the handle's column.
    TestWindow window (display, 214, 68);
    fixture.runBlocks (20);
    const auto before = fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterFrequency)->getMappedValue();
    const auto from = pad.mHandleBounds.getCentre();
    // A drag of 60 pixels to the left, in pad coordinates, from the handle's centre.
    window.mouse().drag (pad, from, from.translated (-60.0f, 0.0f));
    pumpMessages (5);
    // After that drag the frequency must be under half of what it was.
    EXPECT_LT (fixture.parameter (QXVOrbitoneNodeDefines::FeedbackFilterFrequency)->getMappedValue(), before * 0.5f);
    EXPECT_LT (pad.mHandleBounds.getCentre().getDistanceFrom (handleAt()), 0.01f);

    // Width 0 gives the narrowest band and so the sharpest peak.
    fixture.set (QXVOrbitoneNodeDefines::FeedbackFilterBandWidth, 0.0f);
    fixture.runBlocks (20);
    const auto image = renderComponent (display);
    // Counts the rows of a column whose pixel is mostly opaque (alpha over 40) and bluer than
    // green by more than 30.
    const auto purpleRows = [&image] (int x) {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            rows += (c.getAlpha() > 40 && c.getBlue() > c.getGreen() + 30) ? 1 : 0;
        }
        return rows;
    };
    // The handle's column, rounded to a whole pixel, is where the curve's peak should stand.
    const int peakX = juce::roundToInt (pad.mHandleBounds.getCentreX());
    // Column 2, near the left edge, lies far from the peak, so the peak column must show over 10
    // more such rows.
    EXPECT_GT (purpleRows (peakX), purpleRows (2) + 10) << "the narrow band's curve peaks at the handle's column";
    writeSnapshot (image, "filter-display");
}
