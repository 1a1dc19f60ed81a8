// The load meter of the preset bar: blank and not measuring unless the profiling developer feature
// is on; its colours, repaint threshold and one-paint hold; the click's information menu; and the
// measurement stopping with the editor.

#include "SettingsFixture.h"
#include "support/ScopedProcessLocale.h"
#include "support/UiHarness.h"

#include "frame/QXVMessageManagerInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVCPUMeter.h"
#include "ui/views/QXVEffectPanelBase.h"
#include "ui/views/QXVEffectPanelPresetBar.h"

using namespace orbitone::test;
using namespace orbitone::test::settings;
using namespace QXVInterfaceDefines;

namespace
{
// Counts its paints.
class CountingMeter : public QXVCPUMeter
{
public:
    using QXVCPUMeter::QXVCPUMeter;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        QXVCPUMeter::paint (g);
    }
    int paints = 0;
};

class CpuMeter : public FreshMachine
{
protected:
    void setProfiling (bool on)
    {
        setDevMode (true);
        settings().setDevFeatureValue ("PROCESSOR_PROFILING", on);
        processor->getMessageManagerInterface()->postMessage ("PROCESSOR_PROFILING_CHANGED", on);
    }

    template <typename Meter = QXVCPUMeter>
    std::unique_ptr<Meter> makeMeter()
    {
        auto meter = std::make_unique<Meter> (processor.get());
        meter->setSize (64, 16);
        meter->setClock (clock.function());
        return meter;
    }

    // One frame of the display: the clock moves on by a frame and the tick runs.
    void frame (QXVCPUMeter& meter)
    {
        clock.now += 20.0;
        meter.handleVBlank();
    }

    // The bar's fill colour at a column and its filled width, read off a paint.
    static int filledWidth (const juce::Image& image, juce::Colour bar)
    {
        // From inside the rounded corner on.
        int width = 4;
        while (width < image.getWidth() && colourDistance (image.getPixelAt (width, 2), bar) <= 3)
            ++width;
        return width;
    }

    ManualClock clock;
};

bool isBlank (const juce::Image& image)
{
    return countDifferingPixels (image, juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true), 0) == 0;
}
} // namespace

TEST_F (CpuMeter, StaysBlankAndMeasuresNothingWhileProfilingIsOff)
{
    processor->load = 0.5f;
    auto meter = makeMeter();
    EXPECT_FALSE (meter->mIsActive);
    EXPECT_FALSE (processor->profiling.load());
    EXPECT_FALSE (meter->isCallingVBlankCallback());
    frame (*meter);
    EXPECT_EQ (meter->mLatestLoad, 0.0f);
    EXPECT_TRUE (isBlank (renderComponent (*meter)));

    // Developer mode alone does not switch it on; the feature does.
    setDevMode (true);
    processor->getMessageManagerInterface()->postMessage ("PROCESSOR_PROFILING_CHANGED");
    EXPECT_FALSE (meter->mIsActive);

    setProfiling (true);
    EXPECT_TRUE (meter->mIsActive);
    EXPECT_TRUE (processor->profiling.load());
    EXPECT_TRUE (meter->isCallingVBlankCallback());
    frame (*meter);
    EXPECT_FLOAT_EQ (meter->mLatestLoad, 0.5f);
    EXPECT_FALSE (isBlank (renderComponent (*meter)));

    // Off while showing a load: the loads are forgotten, measuring stops, the meter is blank.
    setProfiling (false);
    EXPECT_FALSE (meter->mIsActive);
    EXPECT_EQ (meter->mLatestLoad, 0.0f);
    EXPECT_EQ (meter->mPreviousLoad, 0.0f);
    EXPECT_FALSE (processor->profiling.load());
    EXPECT_FALSE (meter->isCallingVBlankCallback());
    EXPECT_TRUE (isBlank (renderComponent (*meter)));
}

TEST_F (CpuMeter, DrawsTheLoadInItsColoursWithThePercentage)
{
    setProfiling (true);
    struct Row
    {
        float load;
        juce::Colour bar;
        int width; // of 64 pixels
    };
    const Row rows[] {
        { 0.3f, Colors::PURPS_200, 19 },
        { 0.75f, Colors::PURPS_200, 48 },
        // Half-way in sine terms: sin (pi / 4), about 0.707 of the way to red.
        { 0.875f, Colors::PURPS_200.interpolatedWith (Colors::RED_100, 0.70710678f), 56 },
        { 1.0f, Colors::RED_100, 64 },
    };

    juce::Image sheet (juce::Image::ARGB, 64 + 16, 5 * 24 + 8, true);
    juce::Graphics g (sheet);
    g.fillAll (Colors::MONO_1000);
    int y = 8;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.load);
        EXPECT_LE (colourDistance (QXVCPUMeter::getBarColour (row.load), row.bar), 2);
        processor->load = row.load;
        auto meter = makeMeter();
        frame (*meter);
        const auto image = renderComponent (*meter);
        g.drawImageAt (image, 8, y);
        y += 24;

        EXPECT_TRUE (pixelNear (image, 6, 2, row.bar, 3));
        EXPECT_NEAR (filledWidth (image, row.bar), row.width, 2);
        if (row.width < 60)
        {
            EXPECT_TRUE (pixelNear (image, 62, 8, Colors::MONO_800, 3)) << "the rest is the dark track";
        }
        // The percentage in the light text colour across the middle.
        int textPixels = 0;
        for (int x = 16; x < 48; ++x)
            textPixels += colourDistance (image.getPixelAt (x, 8), Colors::MONO_100) < 60 ? 1 : 0;
        EXPECT_GT (textPixels, 2);
    }
    EXPECT_EQ (QXVCPUMeter::getBarColour (0.74f), Colors::PURPS_200);
    EXPECT_EQ (QXVCPUMeter::getBarColour (1.5f), Colors::RED_100);

    // The switched-off meter at the bottom: nothing drawn over the background.
    setProfiling (false);
    auto off = makeMeter();
    g.drawImageAt (renderComponent (*off), 8, y);
    EXPECT_TRUE (pixelNear (sheet, 8 + 32, y + 8, Colors::MONO_1000, 1));
    writeSnapshot (sheet, "cpu-meter");
}

TEST_F (CpuMeter, RepaintsOnlyForChangesAboveOnePointAndHoldsADropForOnePaint)
{
    setProfiling (true);
    auto meter = makeMeter<CountingMeter>();
    TestWindow window (*meter, 64, 16);
    ASSERT_TRUE (window.settlePaints());
    // A paint that is due comes within a few frames, later on a busy machine: it is waited for, so
    // that none is left over to count against the next load. One that is not due has a tenth of a
    // second to show that it does not come.
    const auto paintsAfter = [&] (float load, bool due) {
        processor->load = load;
        meter->paints = 0;
        frame (*meter);
        if (due)
            waitUntil ([&] { return meter->paints > 0; }, eventWaitMilliseconds);
        pumpMessages (100);
        return meter->paints;
    };

    EXPECT_GT (paintsAfter (0.5f, true), 0);
    EXPECT_EQ (paintsAfter (0.51f, false), 0) << "0.01 is no change";
    EXPECT_EQ (paintsAfter (0.495f, false), 0);
    EXPECT_FLOAT_EQ (meter->mLatestLoad, 0.5f);
    EXPECT_GT (paintsAfter (0.52f, true), 0);

    // A sharp drop: the next paint still shows the old load, the one after the new.
    processor->load = 0.7f;
    frame (*meter);
    renderComponent (*meter);
    processor->load = 0.2f;
    frame (*meter);
    EXPECT_NEAR (filledWidth (renderComponent (*meter), Colors::PURPS_200), 44, 1);
    EXPECT_NEAR (filledWidth (renderComponent (*meter), Colors::PURPS_200), 13, 1);
}

TEST_F (CpuMeter, AClickListsRateBlockSizeAndLatencyOnlyWhileActive)
{
    processor->setRateAndBufferSizeDetails (48000.0, 256);
    const int latency = processor->getLatencySamples();
    auto meter = makeMeter();
    TestWindow window (*meter, 64, 16);

    window.click (*meter, { 32.0f, 8.0f });
    pumpMessages (50);
    int menus = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        menus += juce::Desktop::getInstance().getComponent (i)->getName() == "menu" ? 1 : 0;
    EXPECT_EQ (menus, 0) << "inactive: clicks are ignored";

    setProfiling (true);
    // The same texts whatever locale the host set for the process: "2.7 ms", never "2,7 ms".
    const juce::String latencyLine = "Latency: " + juce::String (latency) + " samples (" + juce::String (latency / 48.0, 1) + " ms)";
    juce::PopupMenu info;
    {
        const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
        ASSERT_TRUE (german.isSet());
        info = meter->_buildInfoMenu();
    }
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (info); it.next();)
    {
        EXPECT_FALSE (it.getItem().isEnabled);
        EXPECT_FALSE (it.getItem().isTicked);
        lines.add (it.getItem().text);
    }
    juce::StringArray expected { "Sample rate: 48000 Hz", "Block size: 256 samples" };
    expected.add (latencyLine);
    EXPECT_EQ (lines, expected);

    window.click (*meter, { 32.0f, 8.0f });
    EXPECT_TRUE (waitUntil (
        [] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (juce::Desktop::getInstance().getComponent (i)->getName() == "menu")
                    return true;
            return false;
        },
        3000));
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
}

TEST_F (CpuMeter, TheBarHoldsTheMeterAndClosingItStopsTheMeasurement)
{
    setProfiling (true);
    auto panel = std::make_unique<TestPanel> (processor.get(), QXVEffectPanelType::FullTopBar);
    auto bar = std::make_unique<QXVEffectPanelPresetBar> (processor.get(), panel.get(), QXVFXGlobalOptionsConfig {});
    auto* meter = bar->mCpuMeter.get();
    panel->setPresetBar (std::move (bar));
    panel->setSize (746, 40);
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (588, 6, 64, 16));
    EXPECT_TRUE (meter->mIsActive);
    EXPECT_TRUE (processor->profiling.load());

    panel.reset();
    EXPECT_FALSE (processor->profiling.load());
}
