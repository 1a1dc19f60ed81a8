/*
 * Tests four small controls: the eight-dot loading spinner's layout, timing and colours; the
 * loading button that wraps that spinner; gradient blend lines that follow a parameter; and the
 * text field's editing state. Each test builds a processor, sizes the component, then drives it in
 * one of three ways: calls its frame callback by hand, renders it to an image and samples pixels,
 * or clicks it inside a TestWindow. SlidersTestProcessor is used where a frame rate or parameters
 * are needed. The fixtures reset their window in the destructor, before the components it shows
 * are destroyed.
 */
#include "SlidersTestProcessor.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "parameters/QXVParameterManagerInterface.h"
#include "ui/controls/QXVBlendLines.h"
#include "ui/controls/QXVLoadingAnimation.h"
#include "ui/controls/QXVLoadingButton.h"
#include "ui/controls/QXVTextEditor.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace QXVInterfaceDefines::Colors;

// The expected radius is half the smaller side minus half the dot size: 40 / 2 - 2 = 18 for the
// square, 30 / 2 - 2 = 13 for the tall case.
TEST (LoadingAnimation, DotsSitAtTheEightCompassPointsOfTheSmallerSide)
{
    UiTestProcessor processor;
    QXVLoadingAnimation spinner (&processor);
    spinner.mDotSize = 4.0f;

    struct Case
    {
        int width, height;
        float radius;
    };
    for (const Case& c : { Case{ 40, 40, 18.0f }, Case{ 30, 50, 13.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        spinner.setSize (c.width, c.height);
        const juce::Point<float> middle ((float) c.width / 2.0f, (float) c.height / 2.0f);
        // A dot at 45 degrees sits r / sqrt(2) along each axis, so it lies on the same circle; for
        // r = 18 that is about 12.73.
        const float d = c.radius / std::sqrt (2.0f);
        // Starts at the top and runs clockwise, since y grows downwards on screen.
        const juce::Point<float> expected[8] = { { 0, -c.radius }, { d, -d }, { c.radius, 0 },  { d, d },
                                                 { 0, c.radius },  { -d, d }, { -c.radius, 0 }, { -d, -d } };
        for (int k = 0; k < 8; ++k)
        {
            const auto dot = spinner.mDotBounds[(size_t) k];
            EXPECT_NEAR (dot.getCentreX(), middle.x + expected[k].x, 1.0e-3f) << "dot " << k;
            EXPECT_NEAR (dot.getCentreY(), middle.y + expected[k].y, 1.0e-3f) << "dot " << k;
            // The dot width follows mDotSize, not the component size.
            EXPECT_EQ (dot.getWidth(), 4.0f);
        }
    }
}

TEST (LoadingAnimation, HeadStepsClockwiseEightTimesASecondAtEveryFrameRate)
{
    // Each rate runs exactly fps frames, which is one second of frame intervals.
    for (const double fps : { 60.0, 30.0, 15.0 })
    {
        SCOPED_TRACE (juce::String (fps) + " fps");
        SlidersTestProcessor processor;
        processor.setFrameRate (fps);
        QXVLoadingAnimation spinner (&processor);
        spinner.setSize (40, 40);
        TestWindow window (spinner, 40, 40);
        spinner.setCallVBlankCallback (true);

        juce::Array<int> heads;
        // The head is read before each advance, so the samples cover elapsed times from 0 up to
        // one interval short of a second.
        for (int frame = 0; frame < (int) fps; ++frame)
        {
            // addIfNotAlreadyThere keeps the first occurrence of each index, so the array records
            // the order in which the heads appear.
            heads.addIfNotAlreadyThere (spinner.getHeadIndex());
            spinner.onVBlankCallback();
        }
        EXPECT_EQ (heads, juce::Array<int> ({ 0, 1, 2, 3, 4, 5, 6, 7 })) << "each dot leads once, in clockwise order";
        // One second is one whole cycle, up to the rounding of the summed frame intervals.
        EXPECT_NEAR (std::fmod (spinner.mElapsedMs + 500.0f, 1000.0f), 500.0f, 0.01f);
        // The fmod check accepts both a total just under 1000 and one wrapped to just past 0,
        // since each maps to about 500. This line then rules out a total that kept growing past a
        // second.
        EXPECT_LT (spinner.mElapsedMs, 1000.0f);

        // Hidden, the animation stands still.
        spinner.setVisible (false);
        // A hidden spinner must not advance, so the total taken before the callback must still
        // hold after it.
        const float before = spinner.mElapsedMs;
        spinner.onVBlankCallback();
        EXPECT_EQ (spinner.mElapsedMs, before);
    }
}

TEST (LoadingAnimation, DotBehindTheHeadIsFullyLitAtTheStartOfEachEighth)
{
    UiTestProcessor processor;
    QXVLoadingAnimation spinner (&processor);
    spinner.mDotSize = 8.0f;
    spinner.setSize (48, 48);
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        SCOPED_TRACE ("eighth " + juce::String (eighth));
        // Each eighth of the 1000 ms cycle is 125 ms, so this time puts the head on dot number
        // eighth.
        spinner.mElapsedMs = 125.0f * (float) eighth;
        const int head = spinner.getHeadIndex();
        ASSERT_EQ (head, eighth);
        // Adding 7 and taking modulo 8 steps one dot counterclockwise, so head 0 has dot 7 behind
        // it.
        const int behind = (head + 7) % 8;
        const int ahead = (head + 1) % 8;
        EXPECT_EQ (spinner.getDotColour (head), MONO_100);
        EXPECT_EQ (spinner.getDotColour (behind), MONO_100);
        // The rendered pixel at the centre of the dot behind the head must match the colour
        // reported for it, within a distance of 4.
        EXPECT_TRUE (pixelNear (renderComponent (spinner), (int) spinner.mDotBounds[(size_t) behind].getCentreX(),
                                (int) spinner.mDotBounds[(size_t) behind].getCentreY(), MONO_100, 4));
        // The dot ahead of the head: u = (1 + 1) / 8, so (1/4)^3 of the way to the head's colour.
        EXPECT_EQ (spinner.getDotColour (ahead), MONO_400.interpolatedWith (MONO_100, 1.0f / 64.0f));
    }
    spinner.mElapsedMs = 62.5f; // halfway through the first eighth: the dot
                                // behind has faded a little
    EXPECT_NE (spinner.getDotColour (7), MONO_100);

    // Styles 0 and 1 draw something; 2 falls outside them.
    spinner.mStyle = 2;
    const auto image = renderComponent (spinner);
    EXPECT_EQ (image.getPixelAt ((int) spinner.mDotBounds[0].getCentreX(), (int) spinner.mDotBounds[0].getCentreY()).getAlpha(), 0)
        << "an unknown style draws nothing";
}

namespace
{
// Puts a 120 x 30 button in a 140 x 40 window; click() presses the button's centre.
struct LoadingButtonFixture
{
    UiTestProcessor processor;
    QXVLoadingButton button{ &processor };
    std::unique_ptr<TestWindow> window;
    int actions = 0;

    LoadingButtonFixture()
    {
        button.setSize (120, 30);
        window = std::make_unique<TestWindow> (button, 140, 40);
    }
    ~LoadingButtonFixture() { window.reset(); }
    void click() { window->click (button, { 60.0f, 15.0f }); }
};
} // namespace

// Covers four cases in turn: no action, an empty action, a real action, and clicks while loading,
// then ends with stopLoading.
TEST (LoadingButton, ClickEntersLoadingAndRunsTheActionOnce)
{
    LoadingButtonFixture f;
    // An empty second text means no loading text is shown.
    f.button.setButtonTexts ("Update", {});
    f.click();
    EXPECT_FALSE (f.button.isLoading()) << "without an action a click does nothing";
    f.button.setOnClick ({});
    f.click();
    EXPECT_FALSE (f.button.isLoading()) << "an empty action installs nothing: no loading state nobody would end";
    EXPECT_FALSE (f.button.mSpinner->isVisible());

    // The action asserts isLoading from inside, so the loading state must already be set when the
    // action runs.
    f.button.setOnClick (
        [&]
        {
            ++f.actions;
            EXPECT_TRUE (f.button.isLoading()) << "the action runs in the loading state";
        });
    f.click();
    EXPECT_TRUE (f.button.isLoading());
    EXPECT_EQ (f.actions, 1);
    EXPECT_TRUE (f.button.mSpinner->isVisible());
    EXPECT_TRUE (f.button.mSpinner->isCallingVBlankCallback());
    EXPECT_FALSE (f.button.mButton->isEnabled());
    EXPECT_EQ (f.button.mButton->getAlpha(), 1.0f) << "the disabled button does not fade";
    // The text is cleared while loading and the idle text comes back on stop, as checked below.
    EXPECT_EQ (f.button.mButton->getButtonText(), "");

    f.click();
    EXPECT_EQ (f.actions, 1) << "a loading button ignores clicks";

    f.button.stopLoading();
    EXPECT_FALSE (f.button.isLoading());
    EXPECT_FALSE (f.button.mSpinner->isVisible());
    EXPECT_FALSE (f.button.mSpinner->isCallingVBlankCallback());
    EXPECT_TRUE (f.button.mButton->isEnabled());
    EXPECT_EQ (f.button.mButton->getButtonText(), "Update");
    f.click();
    EXPECT_EQ (f.actions, 2);
}

TEST (LoadingButton, RepeatedStartsAndStopsChangeNothingAndTextsWaitForTheEnd)
{
    LoadingButtonFixture f;
    f.button.setButtonTexts ("Download", {});
    f.button.stopLoading();
    EXPECT_EQ (f.button.mButton->getButtonText(), "Download") << "stop while idle changes nothing";
    EXPECT_TRUE (f.button.mButton->isEnabled());

    f.button.startLoading();
    // The elapsed time is written directly, so the check after the second start can tell whether
    // the spinner was restarted.
    f.button.mSpinner->mElapsedMs = 300.0f;
    f.button.startLoading();
    EXPECT_EQ (f.button.mSpinner->mElapsedMs, 300.0f) << "a second start does not restart the spinner";

    // Texts set while loading are held back and applied only by stopLoading.
    f.button.setButtonTexts ("Install", "Working");
    EXPECT_EQ (f.button.mButton->getButtonText(), "") << "new texts keep the button text empty while loading";
    f.button.stopLoading();
    EXPECT_EQ (f.button.mButton->getButtonText(), "Install");
}

TEST (LoadingButton, SpinnerIsCentredAloneOrBesideTheLoadingText)
{
    LoadingButtonFixture f;
    f.button.setButtonTexts ("Go", {});
    // The spinner is 16 x 16 and centred alone: (120 - 16) / 2 = 52 and (30 - 16) / 2 = 7.
    EXPECT_EQ (f.button.mSpinner->getBounds(), juce::Rectangle<int> (52, 7, 16, 16));
    EXPECT_EQ (f.button.mButton->getBounds(), f.button.getLocalBounds());

    f.button.setButtonTexts ("Go", "Loading");
    const float textWidth = f.button.mButton->mStyle->font.getStringWidthFloat ("Loading");
    // With a loading text, the spinner and the text form one group of width textWidth + 16,
    // centred on x = 60.
    const float left = 60.0f - (textWidth + 16.0f) / 2.0f;
    EXPECT_NEAR (f.button.mSpinner->getBounds().toFloat().getCentreX(), left + 4.0f, 1.0f);
    EXPECT_EQ (f.button.mSpinner->getBounds().getCentreY(), 15);

    f.button.startLoading();
    const auto image = renderComponent (f.button);
    const juce::Font base = QXVInterfaceDefines::Fonts::INTERTEXT_BASE;
    // The text is searched for from 20 px right of the group's left edge, across the text's width
    // in the base font and rows 8 to 21. More than 10 pixels close to MONO_100 count as drawn
    // text.
    const int textLeft = (int) (60.0f - (base.getStringWidthFloat ("Loading") + 16.0f) / 2.0f + 20.0f);
    int lit = 0;
    for (int x = textLeft; x < textLeft + (int) base.getStringWidthFloat ("Loading"); ++x)
        for (int y = 8; y < 22; ++y)
            lit += colourDistance (image.getPixelAt (x, y), MONO_100) < 40 ? 1 : 0;
    EXPECT_GT (lit, 10) << "the loading text is drawn right of the spinner";
    writeSnapshot (image, "loading-button");
}

namespace
{
// A horizontal line across the middle, blended by a value the test sets.
class LineUnderTest : public QXVBlendLines
{
public:
    using QXVBlendLines::QXVBlendLines;
    // Draws a single path along pixel row 5, at y = 5.5, across the full width, from BLUE_100 to
    // ORANGE_100 with the test's blend value.
    void paint (juce::Graphics& g) override
    {
        juce::Path line;
        line.startNewSubPath (0.0f, 5.5f);
        line.lineTo ((float) getWidth(), 5.5f);
        _paintGradientLine (g, line, { 0.0f, 5.5f }, { (float) getWidth(), 5.5f }, BLUE_100, ORANGE_100, blend);
    }
    void resized() override {}
    // Each case in the test below sets this value before rendering.
    float blend = 0.5f;
};
} // namespace

// The cases encode the rule under test. Below 0.5 the gradient is squeezed into the first 2 x
// blend of the width. Above 0.5 it starts at (2 x blend - 1) of the width and runs to the end. So
// 0.25 is halfway mixed at x = 25, and 0.75 is halfway mixed at x = 75.
TEST (BlendLines, BlendSpreadsTheTargetColourFromTheStart)
{
    SlidersTestProcessor processor;
    LineUnderTest lines (&processor);
    lines.setSize (101, 11);

    // Without a parameter the frame callback polls and the lines draw nothing.
    lines.onVBlankCallback();
    // Without a parameter the callback leaves mLastLiveValue at -1.
    EXPECT_EQ (lines.mLastLiveValue, -1.0f);
    EXPECT_EQ (renderComponent (lines).getPixelAt (50, 5).getAlpha(), 0);

    // Binds the lines to parameter index 2 of the test processor.
    lines.mParameter = &processor.parameter (2);
    struct Case
    {
        float blend;
        int x;
        juce::Colour expected;
    };
    const Case cases[] = {
        // 0.5: a plain gradient from the target colour at the start to the source colour at the end.
        { 0.5f, 2, ORANGE_100.interpolatedWith (BLUE_100, 0.02f) },
        { 0.5f, 50, ORANGE_100.interpolatedWith (BLUE_100, 0.5f) },
        { 0.5f, 98, ORANGE_100.interpolatedWith (BLUE_100, 0.98f) },
        // 0.25: the source colour from halfway on.
        { 0.25f, 25, ORANGE_100.interpolatedWith (BLUE_100, 0.5f) },
        { 0.25f, 75, BLUE_100 },
        // 0.75: the target colour up to halfway.
        { 0.75f, 25, ORANGE_100 },
        { 0.75f, 75, ORANGE_100.interpolatedWith (BLUE_100, 0.5f) },
        // 1: only the target colour.
        { 1.0f, 2, ORANGE_100 },
        { 1.0f, 98, ORANGE_100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blend " + juce::String (c.blend) + " at x " + juce::String (c.x));
        lines.blend = c.blend;
        const auto image = renderComponent (lines);
        // Row 5 must carry the expected colour within a distance of 8, and row 3 must stay empty.
        EXPECT_TRUE (pixelNear (image, c.x, 5, c.expected, 8));
        EXPECT_EQ (image.getPixelAt (c.x, 3).getAlpha(), 0) << "1 px thick";
    }
}

TEST (BlendLines, RepaintsOnlyWhenTheLiveValueChanges)
{
    SlidersTestProcessor processor;
    LineUnderTest lines (&processor);
    lines.setSize (101, 11);
    auto& parameter = processor.parameter (2);
    lines.mParameter = &parameter;
    lines.setVisible (true);
    auto* manager = processor.getParameterManagerInterface();

    lines.onVBlankCallback();
    // The first callback with a parameter bound takes the manager's live value, not the parameter
    // object's own value.
    EXPECT_EQ (lines.mLastLiveValue, manager->getLiveParameterValue (2));
    parameter.setValue (0.8f);
    lines.onVBlankCallback();
    EXPECT_EQ (lines.mLastLiveValue, manager->getLiveParameterValue (2));
    EXPECT_NEAR (lines.mLastLiveValue, 0.8f, 1.0e-6f);

    lines.setVisible (false);
    parameter.setValue (0.3f);
    // Hidden, the callback must not poll, so the 0.3 is never read.
    lines.onVBlankCallback();
    EXPECT_NEAR (lines.mLastLiveValue, 0.8f, 1.0e-6f) << "a hidden line keeps its last value";
}

namespace
{
// Hosts the field next to a second component, 'elsewhere', that can take clicks or focus. The
// field's text is set before the window opens.
struct TextFieldFixture
{
    UiTestProcessor processor;
    juce::Component host, elsewhere;
    QXVTextEditor field{ &processor };
    std::unique_ptr<TestWindow> window;

    TextFieldFixture()
    {
        host.setSize (200, 60);
        field.setBounds (10, 10, 120, 24);
        elsewhere.setBounds (150, 10, 40, 40);
        host.addAndMakeVisible (field);
        host.addAndMakeVisible (elsewhere);
        field.mEditor.setText ("Preset name");
        window = std::make_unique<TestWindow> (host, 200, 60);
    }
    ~TextFieldFixture() { window.reset(); }

    void startEditing()
    {
        // Clicks inside the field, then pumps messages so the focus change takes effect before the
        // test checks it.
        window->click (field, { 60.0f, 12.0f });
        pumpMessages (10);
    }
};
} // namespace

TEST (TextField, EditsAfterAClickInsideAndStopsOnEveryWayOut)
{
    {
        TextFieldFixture f;
        EXPECT_FALSE (f.field.isEditing());
        // The editor does not ask for keyboard focus until the field is clicked.
        EXPECT_FALSE (f.field.mEditor.getWantsKeyboardFocus()) << "no focus until clicked";
        EXPECT_EQ (f.field.mEditor.getJustificationType(), juce::Justification::centred);
        EXPECT_FALSE (f.field.mEditor.isMultiLine());
        EXPECT_EQ (f.field.mEditor.findColour (juce::TextEditor::textColourId), MONO_400);

        f.startEditing();
        EXPECT_TRUE (f.field.isEditing());
        EXPECT_TRUE (f.field.mEditor.hasKeyboardFocus (false));

        f.window->click (f.elsewhere, { 20.0f, 20.0f });
        pumpMessages (10);
        EXPECT_FALSE (f.field.isEditing()) << "a click elsewhere ends editing";
        EXPECT_FALSE (f.field.mEditor.hasKeyboardFocus (false));
    }

    struct Way
    {
        const char* name;
        std::function<void (TextFieldFixture&)> end;
    };
    // Return and escape go straight to the editor's keyPressed. Focus loss hands focus to
    // 'elsewhere'.
    const Way ways[] = {
        { "return", [] (TextFieldFixture& f) { f.field.mEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "escape", [] (TextFieldFixture& f) { f.field.mEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "focus loss",
          [] (TextFieldFixture& f)
          {
              // 'elsewhere' must want keyboard focus, or the grab below would not take focus away
              // from the field.
              f.elsewhere.setWantsKeyboardFocus (true);
              f.elsewhere.grabKeyboardFocus();
          } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // Each way out gets a fresh fixture, so one ending cannot affect the next.
        TextFieldFixture f;
        f.startEditing();
        ASSERT_TRUE (f.field.isEditing());
        way.end (f);
        pumpMessages (20);
        EXPECT_FALSE (f.field.isEditing());
        EXPECT_FALSE (f.field.mEditor.hasKeyboardFocus (false));
    }
}
