// The shift display: axis curve, grid and label tables per mapping, the echo train, and the
// display driven by a real effect node (published record, dirty flag, tempo, mid/side).
#include "EffectViewEditor.h"
#include "EffectViewFixture.h"
#include "support/AudioThreadRunner.h"
#include "support/ScreenCapture.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "frame/QXVSessionInfo.h"
#include "ui/views/QXVOrbitoneDisplay.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVOrbitoneDisplayHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orbitone::test;
namespace H = QXVOrbitoneDisplayHelpers;

namespace
{
// Unit range passed as the last argument of axisLabels wherever this file asks for a label table,
// so the tables compared here all use the same range.
const juce::NormalisableRange<double> textRange { 0.0, 1.0 };

// Keeps only the texts of the labels, so a whole label table can be checked against one
// StringArray in a single EXPECT_EQ.
juce::StringArray textsOf (const std::vector<H::AxisLabel>& labels)
{
    juce::StringArray texts;
    for (const auto& label : labels)
        texts.add (label.text);
    return texts;
}

// Sums what drawDisplayLine returns for each grid frequency of the mapping, drawn into a 440 x 20
// transparent image with a 7500 Hz range and curve 2, the values the axis test also uses.
int linesDrawn (int mapping, double sampleRate, double bpm)
{
    juce::Image image (juce::Image::ARGB, 440, 20, true);
    juce::Graphics g (image);
    int count = 0;
    for (auto hz : H::gridLineFrequencies (mapping, sampleRate, bpm))
        count += H::drawDisplayLine (g, hz, 7500.0f, 2.0f, { 0, 0, 440, 20 });
    return count;
}

// Paints the display and its children into a transparent image of the display's size, so any pixel
// the display leaves alone keeps alpha 0 for the blank-display checks.
juce::Image paintDisplay (QXVOrbitoneDisplay& display)
{
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
    juce::Graphics g (image);
    display.paintEntireComponent (g, false);
    return image;
}
} // namespace

// Negative shifts mirror positive ones around the centre 0.5, and a subnormal-sized 1e-39 still
// lands exactly on the centre. A shift equal to the range reaches the edge whatever the range is.
// For 750 of 7500 the expected value is 0.5 + 0.5 * 1.0374 / 2, about 0.759.
TEST (ShiftDisplayAxis, CentreAndEdgesFollowTheCurve)
{
    struct Case
    {
        float hz, range, expected;
    };
    for (const auto& c : { Case { 0.0f, 7500.0f, 0.5f }, Case { 1.0e-39f, 7500.0f, 0.5f }, Case { 7500.0f, 7500.0f, 1.0f },
                           Case { -7500.0f, 7500.0f, 0.0f }, Case { 75.0f, 75.0f, 1.0f },
                           // log10 (750 / 7500 * 99 + 1) / 2 = log10 (10.9) / 2
                           Case { 750.0f, 7500.0f, 0.5f + 0.5f * std::log10 (10.9f) / 2.0f },
                           Case { -750.0f, 7500.0f, 0.5f - 0.5f * std::log10 (10.9f) / 2.0f } })
        EXPECT_NEAR (H::axisPosition (c.hz, c.range, 2.0f), c.expected, 1.0e-6f) << c.hz << " of " << c.range;
}

// sanitizeHzString edits the text in place: trailing zeros and a bare decimal point go and the
// unit stays, so "2.50 kHz" becomes "2.5 kHz". A zero frequency becomes a bare "0" with no unit.
TEST (ShiftDisplayAxis, HertzLabelsLoseTrailingZeros)
{
    struct Case
    {
        const char* text;
        float hz;
        const char* expected;
    };
    for (const auto& c : { Case { "1.00 kHz", 1000.0f, "1 kHz" }, Case { "10.0 Hz", 10.0f, "10 Hz" }, Case { "2.50 kHz", 2500.0f, "2.5 kHz" },
                           Case { "200 Hz", 200.0f, "200 Hz" }, Case { "0.00 Hz", 0.0f, "0" }, Case { "5.00 kHz", 5000.0f, "5 kHz" } })
    {
        juce::String text (c.text);
        H::sanitizeHzString (text, c.hz);
        EXPECT_EQ (text, c.expected) << c.text;
    }
}

TEST (ShiftDisplayGrid, LinesAndLabelsOfEveryMapping)
{
    struct Case
    {
        int mapping;
        int lines;
        juce::StringArray labels;
    };
    // The expected grid line count and label texts for each mapping at 48 kHz and 120 BPM. Mapping
    // 4 is expected to draw no line and carry no label.
    const Case cases[] = {
        { 0, 25, { "0", "200 Hz", "-200 Hz", "1 kHz", "-1 kHz", "5 kHz", "-5 kHz" } },
        { 1, 19, { "0", "C1", "-C1", "C3", "-C3", "C5", "-C5", "C7", "-C7" } },
        { 2, 25, { "0", "2 Hz", "-2 Hz", "10 Hz", "-10 Hz", "50 Hz", "-50 Hz" } },
        { 3, 19, { "0", "1/2", "-1/2", "1/8", "-1/8", "1/32", "-1/32", "1/128", "-1/128" } },
        { 4, 0, {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (linesDrawn (c.mapping, 48000.0, 120.0), c.lines) << "mapping " << c.mapping;
        EXPECT_EQ (textsOf (H::axisLabels (c.mapping, 48000.0, 120.0, textRange)), c.labels) << "mapping " << c.mapping;
    }
}

TEST (ShiftDisplayGrid, GridFrequenciesInHertz)
{
    // Mapping 2's grid must be mapping 0's grid, element by element, times 0.01, with the same
    // number of lines.
    const auto fast = H::gridLineFrequencies (0, 48000.0, 120.0);
    const auto slow = H::gridLineFrequencies (2, 48000.0, 120.0);
    ASSERT_EQ (fast.size(), slow.size());
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_FLOAT_EQ (slow[i], fast[i] * 0.01f);

    const auto tuned = H::gridLineFrequencies (1, 48000.0, 120.0);
    EXPECT_EQ (tuned.front(), 0.0f);
    // 16.3516 Hz and 4186.01 Hz are the equal-tempered pitches of MIDI notes 12 and 108 with A4 at
    // 440 Hz.
    EXPECT_NEAR (tuned[1], 16.3516f, 1.0e-3f) << "MIDI note 12";
    EXPECT_NEAR (tuned.back(), 4186.01f, 1.0e-2f) << "MIDI note 108";

    // Synced at 120 BPM: index 28 is the centre, "1 Bar" (35) is 0.5 Hz, "1/128" (56) is 64 Hz;
    // doubling the tempo doubles every line but the centre.
    const auto synced = H::gridLineFrequencies (3, 48000.0, 120.0);
    const auto doubled = H::gridLineFrequencies (3, 48000.0, 240.0);
    EXPECT_EQ (synced[0], 0.0f);
    // At 120 BPM a bar of four beats lasts 2 s, giving 0.5 Hz. A 1/128 lasts 2/128 s, giving 64
    // Hz.
    EXPECT_NEAR (synced[2], 0.5f, 1.0e-5f);
    EXPECT_NEAR (synced.back(), 64.0f, 1.0e-3f);
    EXPECT_EQ (doubled[0], 0.0f);
    for (size_t i = 1; i < synced.size(); ++i)
        EXPECT_NEAR (doubled[i], 2.0f * synced[i], 1.0e-4f * doubled[i]);
}

TEST (ShiftDisplayEchoes, CountFollowsTheFeedbackAndCrossFeedbackAlternatesTheShifts)
{
    struct Case
    {
        float feedback;
        int echoes;
    };
    // The echo count grows with feedback but saturates: 1.0 and 1.5 both give 63 echoes, and
    // feedback 0 gives none.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.01f, 14 }, Case { 1.0f, 63 }, Case { 1.5f, 63 } })
    {
        const int drawn = H::forEachEcho (1.0f, 1.0f, H::echoIntensity (c.feedback), [] (float, float) { return true; });
        EXPECT_EQ (drawn, c.echoes) << "feedback " << c.feedback;
    }

    std::vector<float> left, right;
    // The callback stops the train after four echoes by returning false. Each echo adds the two
    // shifts in turn: 1000 + 1000 = 2000, then - 500 = 1500, then + 1000 = 2500, then - 500 =
    // 2000.
    H::forEachEcho (1000.0f, -500.0f, 0.9f, [&] (float hz, float) { return left.size() < 4 && (left.push_back (hz), true); });
    // With the shifts swapped the sequence is -500 - 500 = -1000, then + 1000 = 0, then - 500 =
    // -500, then + 1000 = 500.
    H::forEachEcho (-500.0f, 1000.0f, 0.9f, [&] (float hz, float) { return right.size() < 4 && (right.push_back (hz), true); });
    EXPECT_EQ (left, (std::vector<float> { 2000.0f, 1500.0f, 2500.0f, 2000.0f }));
    EXPECT_EQ (right, (std::vector<float> { -1000.0f, 0.0f, -500.0f, 500.0f }));
}

//==============================================================================
TEST (ShiftDisplay, WithoutANodeItNeitherPollsNorDraws)
{
    // A display with no processor and no node must survive a frame poll. Every third pixel in each
    // direction of its paint must be transparent.
    QXVOrbitoneDisplay display (nullptr);
    display.setBounds (0, 0, 457, 158);
    display.onVBlankCallback();
    const auto image = paintDisplay (display);
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (ShiftDisplay, DrawsTheShiftsTheNodePublishesAndClearsTheDirtyFlag)
{
    EffectViewFixture fixture;
    fixture.set (QXVOrbitoneNodeDefines::Frequency, 1000.0f);
    fixture.set (QXVOrbitoneNodeDefines::Feedback, 0.0f);
    // Runs the node so it publishes a record for these settings before any display exists.
    fixture.runBlocks (40);

    QXVOrbitoneDisplay display (fixture.processor.get());
    display.setBounds (0, 0, 457, 158);
    display.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);

    // setNode leaves the flag raised, so the first consume after it still sees the change.
    EXPECT_TRUE (fixture.node->consumeShiftDisplayDirty()) << "a changed record raises the flag";
    EXPECT_FALSE (fixture.node->consumeShiftDisplayDirty()) << "consuming clears it";

    const auto image = paintDisplay (display);
    // Without spread both channels carry the 1000 Hz shift. Mapping 0 gives a 7500 Hz display
    // range.
    EXPECT_NEAR (display.getRecord().leftShift, 1000.0f, 1.0f);
    EXPECT_NEAR (display.getRecord().rightShift, 1000.0f, 1.0f);
    EXPECT_FLOAT_EQ (display.getRecord().displayRange, 7500.0f);
    EXPECT_EQ (display.getLastEchoCounts(), (std::array<int, 2> { { 0, 0 } })) << "no echoes at feedback 0";

    // The purple main line in the upper band, the pink one in the lower band, both at +1000 Hz.
    const int x = juce::roundToInt (display.xOfFrequency (1000.0f));
    // Rows 40 and 110 fall in the upper and lower bands of the 158-pixel-high display.
    EXPECT_GT (image.getPixelAt (x, 40).getBlue(), 200) << "purple line";
    EXPECT_GT (image.getPixelAt (x, 110).getRed(), 200) << "pink line";
    // Nothing purple may appear at the mirrored -1000 Hz position, so the sign of the shift must
    // reach the drawing.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (display.xOfFrequency (-1000.0f)), 40).getBlue() > 200, false);

    // Feedback at normalised 0.01 draws 14 echoes per band.
    fixture.parameter (QXVOrbitoneNodeDefines::Feedback)->setValue (0.01f);
    // Changing the frequency as well as the feedback gives the node a changed record to publish.
    fixture.set (QXVOrbitoneNodeDefines::Frequency, 20.0f);
    fixture.runBlocks (40);
    // The frame poll consumes the dirty flag, so the test's own consume afterwards finds it
    // cleared.
    display.onVBlankCallback();
    EXPECT_FALSE (fixture.node->consumeShiftDisplayDirty()) << "the frame poll took the flag";
    const auto echoes = paintDisplay (display);
    EXPECT_EQ (display.getLastEchoCounts(), (std::array<int, 2> { { 14, 14 } }));

    juce::Image snapshot (juce::Image::ARGB, echoes.getWidth(), echoes.getHeight(), true);
    juce::Graphics g (snapshot);
    // The echo paint is transparent, so it is laid over a filled background before the snapshot is
    // written.
    g.fillAll (juce::Colour (0xFF1B1F25));
    g.drawImageAt (echoes, 0, 0);
    writeSnapshot (snapshot, "shift-display-echoes");
}

TEST (ShiftDisplay, SyncedGridFollowsTheTempoTheNodePlacesShiftsAt)
{
    EffectViewFixture fixture;
    // The internal tempo scalar of 2 doubles the fixture's tempo, which the record later reports
    // as 240 BPM.
    fixture.processor->getSessionInfo()->getValueTree().setProperty (QXVSessionInfoDefines::GlobalBPMScalar, 2.0, nullptr);
    fixture.setProperty ("FrequencyCurrentMapping", 3);
    // Runs two blocks so the node takes on mapping 3 before Frequency is set in mapping 3's units.
    // The assert below confirms the switch.
    fixture.runBlocks (2);
    ASSERT_EQ (fixture.parameter (QXVOrbitoneNodeDefines::Frequency)->getCurrentMappingIndex(), 3);
    fixture.set (QXVOrbitoneNodeDefines::Frequency, 38.0f); // "1/2"
    fixture.runBlocks (40);

    QXVOrbitoneDisplay display (fixture.processor.get());
    display.setBounds (0, 0, 457, 158);
    display.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);
    paintDisplay (display);

    const auto& record = display.getRecord();
    EXPECT_EQ (record.mapping, 3);
    EXPECT_FLOAT_EQ (record.bpm, 240.0f) << "host tempo times the internal tempo scalar";
    // The labels are built from the record's own sample rate and tempo. The shift then lands on
    // the "1/2" label only if the node and the grid use the same doubled tempo.
    const auto labels = H::axisLabels (record.mapping, record.sampleRate, record.bpm, textRange);
    const auto half = std::find_if (labels.begin(), labels.end(), [] (const H::AxisLabel& l) { return l.text == "1/2"; });
    ASSERT_NE (half, labels.end());
    EXPECT_NEAR (display.xOfFrequency (record.leftShift), display.xOfFrequency (half->hz), 0.5f);
}

TEST (ShiftDisplay, MidSideRedrawsTheLettersAndAnUnpreparedNodeDrawsNothing)
{
    EffectViewFixture fixture;
    fixture.runBlocks (4);
    QXVOrbitoneDisplay display (fixture.processor.get());
    display.setBounds (0, 0, 457, 158);
    display.setNode (QXVOrbitoneNodeDefines::NODE_ID, fixture.node);

    // The first 17 columns over the full height hold the channel letters. Their raw ARGB values
    // are compared between paints.
    const auto letters = [] (const juce::Image& image) {
        juce::Array<juce::uint32> pixels;
        for (int y = 0; y < 158; ++y)
            for (int x = 0; x < 17; ++x)
                pixels.add (image.getPixelAt (x, y).getARGB());
        return pixels;
    };
    const auto leftRight = letters (paintDisplay (display));
    EXPECT_FALSE (display.getLastMidSide());
    fixture.setProperty ("MidSideActive", true);
    // No frame poll runs between the property change and this paint, so the paint itself picks up
    // the mid/side state.
    const auto midSide = letters (paintDisplay (display));
    EXPECT_TRUE (display.getLastMidSide());
    EXPECT_NE (leftRight, midSide) << "the letters are drawn again as M and S";
    EXPECT_TRUE (std::any_of (midSide.begin(), midSide.end(), [] (juce::uint32 argb) { return argb != 0; }));

    // Once the node is unprepared, the display must paint nothing at all, checked at every second
    // pixel.
    fixture.node->releaseResources();
    ASSERT_FALSE (fixture.node->isPrepared());
    const auto blank = paintDisplay (display);
    for (int y = 0; y < blank.getHeight(); y += 2)
        for (int x = 0; x < blank.getWidth(); x += 2)
            ASSERT_EQ (blank.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

//==============================================================================
// The open plug-in window with audio running: the echoes on screen follow Feedback alone, with
// every shift frequency standing still.
TEST (ShiftDisplayOnScreen, EchoesFollowFeedbackWhileTheShiftStandsStill)
{
    EffectViewEditor plugin;
    auto& display = *plugin.view().mShiftDisplay;
    // Converts a value in the parameter's current mapping to its normalised form and sets it with
    // host notification, as a control in the editor would.
    const auto setMapped = [&plugin] (int index, float mapped) {
        auto& p = plugin.parameter (index);
        p.setValueNotifyingHost (QXVParameter::normalise (p.getCurrentMapping(), (double) mapped));
    };
    // Mod depth 0 keeps the modulation from moving the shift, so only Feedback changes between the
    // captures.
    setMapped (QXVOrbitoneNodeDefines::ModDepth, 0.0f);
    setMapped (QXVOrbitoneNodeDefines::Frequency, 350.0f);
    setMapped (QXVOrbitoneNodeDefines::Feedback, 1.2f);
    plugin.host.mouse().move (plugin.editor(), { 5.0f, 420.0f });

    AudioThreadRunner audio (plugin.processor());
    // Waits for the runner's warm-up blocks plus 40 more, so the node has published a record for
    // the new settings.
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 40));

    // The first echo of the upper band lies at twice the shift, away from the grid lines.
    const int echoX = juce::roundToInt (display.xOfFrequency (700.0f));
    const auto background = QXVInterfaceDefines::Colors::MONO_900;
    // An echo counts as shown when the pixel at the first echo's position differs from the
    // background colour by more than 40.
    const auto echoShown = [&] (const juce::Image& screen) { return colourDistance (screen.getPixelAt (echoX, 40), background) > 40; };
    // The display takes the audio's record at its frames and paints what it took: the paint that
    // drew the echoes expected is waited for, with a bound only a broken build reaches.
    const auto settle = [&] (const std::function<bool (std::array<int, 2>)>& drawn) {
        ASSERT_TRUE (audio.waitForBlocks (40));
        EXPECT_TRUE (waitUntil ([&] { return drawn (display.getLastEchoCounts()); }, eventWaitMilliseconds));
    };
    // At Feedback 120 % the upper band is expected to draw more than five echoes.
    settle ([] (std::array<int, 2> echoes) { return echoes[0] > 5; });

    auto screen = captureOnScreen (display);
    ASSERT_TRUE (screen.isValid());
    writeSnapshot (screen, "shift-display-screen-feedback-on");
    EXPECT_TRUE (echoShown (screen)) << "echoes with Feedback at 120 %";
    EXPECT_GT (display.getLastEchoCounts()[0], 5);

    setMapped (QXVOrbitoneNodeDefines::Feedback, 0.0f);
    settle ([] (std::array<int, 2> echoes) { return echoes[0] == 0 && echoes[1] == 0; });
    screen = captureOnScreen (display);
    writeSnapshot (screen, "shift-display-screen-feedback-off");
    EXPECT_EQ (display.getLastEchoCounts(), (std::array<int, 2> { { 0, 0 } })) << "Feedback 0 % leaves no echo";
    EXPECT_FALSE (echoShown (screen)) << "no echo on screen";
    // The captured screen is compared with a fresh off-screen render of the editor, clipped to the
    // display. Fewer than 40 pixels may differ by more than 24, so a stale frame left on screen
    // would fail here.
    EXPECT_LT (countDifferingPixels (screen, renderComponent (plugin.editor()).getClippedImage (plugin.inEditor (display)), 24), 40)
        << "the screen shows a fresh paint";

    setMapped (QXVOrbitoneNodeDefines::Feedback, 0.6f);
    settle ([] (std::array<int, 2> echoes) { return echoes[0] > 5; });
    screen = captureOnScreen (display);
    EXPECT_GT (display.getLastEchoCounts()[0], 5) << "turning Feedback up brings echoes without Frequency moving";
    EXPECT_TRUE (echoShown (screen));
    // The record holds feedback in its own scale: a mapped 0.6 is published as 0.4.
    EXPECT_FLOAT_EQ (display.getRecord().feedback, 0.4f);
    // The runner counts heap allocations on the audio thread, and the whole run must make none.
    EXPECT_EQ (audio.getAllocations(), 0);
}
