/*
 * Tests for the top bar's notification bell and tooltip toggle. The fixture builds a 24 by 24 bell
 * with its SVG icon and judges its face by rendering it. A badge-red pixel at the badge's centre
 * marks the badge, and counting the pixels drawn with the spinner hidden tells whether the button
 * paints its own icon. The bell tests feed the fixture processor's actionable issue manager and
 * thread pool and drive the bell's timer by hand. The tooltip tests click toggles and read the
 * machine-wide TOOLTIP_STATE setting, and the last test runs a full editor to see its tooltip
 * window follow the switch.
 */
#include "PresetBarFixture.h"
#include "support/EditorUnderTest.h"
#include "support/HeldDownloadJob.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVDownloadUpdateJob.h"
#include "online/QXVNotification.h"
#include "ui/controls/QXVLoadingAnimation.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"
#include "ui/views/QXVTopBarNotificationButton.h"
#include "ui/views/QXVTopBarTooltipButton.h"

#include <BinaryData.h>

using namespace orbitone::test;
using namespace orbitone::test::presetbar;

namespace
{
// Adds bell helpers to the preset-bar fixture, whose processor every bell and toggle here is built
// on.
class TopBarButtons : public SubPresetTree
{
protected:
    // Builds a bell styled as a flat SVG with the bell icon. Its 24 px square size is what the
    // badge and spinner coordinates asserted below rely on.
    std::unique_ptr<QXVTopBarNotificationButton> makeBell()
    {
        auto bell = std::make_unique<QXVTopBarNotificationButton> (processor.get());
        bell->setButtonStyle (QXVButtonStyle::FlatSVG);
        bell->mStyle->icon.setData (BinaryData::TopBar_Notification_Bell_svg, (size_t) BinaryData::TopBar_Notification_Bell_svgSize);
        bell->setBounds (0, 0, 24, 24);
        return bell;
    }

    // Samples pixel (19, 5), the centre of the badge bounds (16, 2, 6, 6) asserted in the first
    // test: 16 + 6/2 = 19 and 2 + 6/2 = 5. A badge-red pixel there, within a margin of 24, counts
    // as a drawn badge.
    static bool badgeDrawn (juce::Component& bell)
    {
        const auto image = renderComponent (bell);
        return pixelNear (image, 19, 5, QXVInterfaceDefines::Colors::RED_100, 24);
    }

    // The pixels the button paints itself, its spinner left out.
    static int paintedPixels (QXVTopBarNotificationButton& bell)
    {
        // The spinner's visibility is saved and put back afterwards, so calling this leaves the
        // bell as it was. Hiding the spinner keeps its frames out of the count.
        const bool spinnerShown = bell.getSpinner().isVisible();
        bell.getSpinner().setVisible (false);
        const auto image = renderComponent (bell);
        bell.getSpinner().setVisible (spinnerShown);
        // Counts the pixels that differ by more than 8 from a fully transparent image of the same
        // size, which is everything the button drew for itself.
        return countDifferingPixels (image, juce::Image (juce::Image::ARGB, image.getWidth(), image.getHeight(), true), 8);
    }
};
} // namespace

// The badge must follow the queue directly. Adding an issue is expected to show the badge on the
// next render, not on a later timer tick.
TEST_F (TopBarButtons, TheBellCarriesABadgeExactlyWhileNotificationsWait)
{
    auto bell = makeBell();
    // The badge is a 6 px square in the bell's top-right corner: it ends at x = 22 and y = 8
    // inside the 24 px bounds.
    EXPECT_EQ (bell->getBadgeBounds(), juce::Rectangle<float> (16.0f, 2.0f, 6.0f, 6.0f));
    auto* issues = processor->getActionableIssueManager();
    ASSERT_FALSE (issues->hasIssuesInQueue());
    EXPECT_FALSE (badgeDrawn (*bell));

    // A notification with no icon data is enough to put one issue in the queue.
    issues->addActionableIssue (std::make_shared<QXVIssues::Notification> (processor.get(), "Title", "Text", "", QXVIssues::IconData { nullptr, 0 }), true, true);
    EXPECT_TRUE (badgeDrawn (*bell)) << "drawn at once, without waiting for a tick";
}

TEST_F (TopBarButtons, TheBellTurnsIntoASpinnerWhileAnInstallerDownloadRuns)
{
    auto bell = makeBell();
    TestWindow window (*bell, 24, 24);
    processor->getActionableIssueManager()->addActionableIssue (
        std::make_shared<QXVIssues::Notification> (processor.get(), "Title", "Text", "", QXVIssues::IconData { nullptr, 0 }), true, true);
    // The bell polls on a 100 ms timer. The test calls timerCallback itself instead of waiting on
    // it, so each step is deterministic.
    EXPECT_EQ (bell->getTimerInterval(), 100);
    // The spinner is centred in the bell: 5 + 14 + 5 = 24 on each axis.
    EXPECT_EQ (bell->getSpinner().getBounds(), juce::Rectangle<int> (5, 5, 14, 14));
    EXPECT_FALSE (bell->getSpinner().isVisible());
    // More than 20 painted pixels shows that the icon and its badge are there before any download
    // starts.
    EXPECT_GT (paintedPixels (*bell), 20) << "the icon and its badge";

    // The job is held until release is signalled, so it stays active in the pool for as long as
    // the spinner checks need.
    auto job = std::make_shared<HeldDownloadJob> (processor.get());
    processor->getThreadPoolManagerInterface()->processJob (job, {}, {});
    // The test only goes on once the job has really started in the pool, or the next tick could
    // miss it.
    ASSERT_TRUE (job->started.wait (eventWaitMilliseconds));

    // The next tick of the 100 ms timer swaps the face for the spinner.
    bell->timerCallback();
    EXPECT_TRUE (bell->isShowingSpinner());
    EXPECT_TRUE (waitUntil ([&] { return bell->isShowingSpinner(); }, 1000));
    EXPECT_TRUE (bell->getSpinner().isVisible());
    // The spinner is expected to take vertical-blank callbacks only while it is shown. The checks
    // after the download assert that they stop with it.
    EXPECT_TRUE (bell->getSpinner().isCallingVBlankCallback());
    const auto spinning = renderComponent (*bell);
    EXPECT_FALSE (pixelNear (spinning, 19, 5, QXVInterfaceDefines::Colors::RED_100, 24)) << "no badge over the spinner";
    // Zero means the spinner fully replaces the face rather than being drawn over the icon.
    EXPECT_EQ (paintedPixels (*bell), 0) << "neither icon nor badge while the spinner shows";

    job->release.signal();
    // Waits until the pool reports no active download-update job, so the next tick sees no
    // download running.
    ASSERT_TRUE (waitUntil ([&] { return ! processor->getThreadPoolManagerInterface()->anyActiveJobsMatchingType<QXVDownloadUpdateJob>(); }, eventWaitMilliseconds));
    bell->timerCallback();
    EXPECT_FALSE (bell->isShowingSpinner()) << "the icon returns at the next tick";
    EXPECT_TRUE (waitUntil ([&] { return ! bell->isShowingSpinner(); }, 1000));
    EXPECT_FALSE (bell->getSpinner().isVisible());
    EXPECT_FALSE (bell->getSpinner().isCallingVBlankCallback());
    EXPECT_TRUE (badgeDrawn (*bell));
    EXPECT_GT (paintedPixels (*bell), 20);
}

TEST_F (TopBarButtons, AnyClickOnTheBellClosesTheMatrixThenShowsThePopup)
{
    auto bell = makeBell();
    TestWindow window (*bell, 24, 24);
    // Records only these two message identifiers, in the order they arrive.
    MessageLog log (processor.get(), { "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP" });

    window.click (*bell, { 12.0f, 12.0f });
    window.click (*bell, { 12.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    // Left and right clicks behave alike. Each posts close-matrix before show-popup, so two clicks
    // give four messages in that order.
    EXPECT_EQ (log.received, juce::StringArray ({ "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP", "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP" }));
    // The bell does not latch: its toggle state stays off after both clicks.
    EXPECT_FALSE (bell->getToggleState());
}

TEST_F (TopBarButtons, TheTooltipToggleFlipsTheMachineWideSettingForEveryEditor)
{
    auto* settings = processor->getGlobalInfo();
    // The default passed to getSetting is false here and true at the next check. Each assertion
    // therefore fails if the setting is missing, not only if it holds the wrong value.
    ASSERT_TRUE ((bool) settings->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false)) << "tooltips are on at first start";

    // Two toggles on one processor show that a change made through one reaches the other.
    QXVTopBarTooltipButton toggle (processor.get()), sameInstanceToggle (processor.get());
    toggle.setBounds (0, 0, 24, 24);
    TestWindow window (toggle, 24, 24);
    EXPECT_TRUE (toggle.getToggleState());

    window.click (toggle, { 12.0f, 12.0f });
    EXPECT_FALSE ((bool) settings->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true));
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (sameInstanceToggle.getToggleState()) << "open toggles follow the change";
    {
        // Another instance's editor opened now starts with the stored state.
        FadeSpyProcessor other;
        QXVTopBarTooltipButton otherToggle (&other);
        EXPECT_FALSE (otherToggle.getToggleState());
    }

    // A right click flips the setting too, here back on.
    window.click (toggle, { 12.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE ((bool) settings->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false));
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (sameInstanceToggle.getToggleState());
    // A toggle built after the change starts on, from the stored value.
    QXVTopBarTooltipButton reopened (processor.get());
    EXPECT_TRUE (reopened.getToggleState());
}

TEST (TooltipToggleInAnEditor, StopsAndRestoresTheTipsOfTheEditorsWindowAndLaterEditorsStartWithTheStoredState)
{
    // Each call wraps a fresh processor in its own editor host, so every "other" editor below
    // belongs to another instance.
    const auto makeEditor = [] { return std::make_unique<EditorUnderTest> (std::make_unique<FadeSpyProcessor>()); };
    const auto editorOf = [] (EditorUnderTest& host) -> OrbitoneAudioProcessorEditor& {
        return *dynamic_cast<OrbitoneAudioProcessorEditor*> (host.editor());
    };
    auto host = makeEditor();
    auto& processor = *dynamic_cast<QXVProcessorInterface*> (&host->processor());
    auto* settings = processor.getGlobalInfo();
    // Forces tooltips on and announces the change, so the test starts from a known state whatever
    // an earlier test left stored.
    settings->setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true);
    processor.getMessageManagerInterface()->postMessage ("TOOLTIP_STATE_CHANGED");

    // A bar of this instance on top of its editor.
    auto& editor = editorOf (*host);
    // A full top bar is placed in a test panel on the editor. It supplies the toggle and the
    // preset name button, whose tip is the one checked.
    TestPanel panel (&processor, QXVEffectPanelType::FullTopBar);
    auto ownedBar = std::make_unique<QXVEffectPanelPresetBar> (&processor, &panel, QXVFXGlobalOptionsConfig {});
    auto& bar = *ownedBar;
    panel.setPresetBar (std::move (ownedBar));
    panel.setBounds (0, 0, 746, 40);
    editor.addAndMakeVisible (panel);
    auto& toggle = *bar.mTooltipButton;
    auto& tipped = *bar.mPresetNameButton;

    // Tips need the focused window in front. Another editor that opens takes the focus, and when it
    // closes, the display gives it to no window: the test brings this one back, as a user's click would.
    editor.setWantsKeyboardFocus (true);
    // Returns whether the process became the foreground process within the wait. Callers assert on
    // that result so that tip checks never run with the window behind.
    const auto bringToFront = [&editor] {
        editor.toFront (true);
        editor.grabKeyboardFocus();
        return waitUntil ([] { return juce::Process::isForegroundProcess(); }, eventWaitMilliseconds);
    };
    ASSERT_TRUE (bringToFront());

    auto& tips = editor.getTooltipWindow();
    // The window's tip for a control, where JUCE's own rules (window in front, no button down, not
    // blocked) would show the control's tip: only the switch can take it away.
    const auto tipFor = [&tips] (juce::Component& control) {
        EXPECT_TRUE (waitUntil ([] { return juce::Process::isForegroundProcess(); }, eventWaitMilliseconds));
        // JUCE's base lookup must still yield the control's own tip. An empty result from the
        // editor's window can then come only from the switch.
        EXPECT_EQ (tips.juce::TooltipWindow::getTipFor (control), dynamic_cast<juce::TooltipClient&> (control).getTooltip());
        // The editor window's own lookup, which the switch can override.
        return tips.getTipFor (control);
    };
    ASSERT_TRUE (toggle.getToggleState());
    ASSERT_EQ (tipFor (tipped), "Current Preset");

    // Clicks go through the host's mouse so they reach the toggle as a user's would. Pumping
    // messages lets queued work run before the checks.
    host->mouse().click (toggle, { 12.0f, 12.0f });
    pumpMessages (10);
    EXPECT_FALSE ((bool) settings->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true));
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (tipFor (tipped), "") << "no tips in the window";
    EXPECT_EQ (tipFor (toggle), "");
    {
        // An editor of another instance opened now starts without tips.
        auto other = makeEditor();
        // A new editor of another instance reads the stored off state into its tooltip window at
        // once.
        EXPECT_FALSE (editorOf (*other).getTooltipWindow().mTooltipsEnabled);
    }
    // Opening the other editor took the focus, and tips need this window in front again.
    ASSERT_TRUE (bringToFront());

    host->mouse().click (toggle, { 12.0f, 12.0f });
    pumpMessages (10);
    EXPECT_TRUE ((bool) settings->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false));
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (tipFor (tipped), "Current Preset");

    // Off again, then this instance's editor reopened: it starts from the stored state.
    host->mouse().click (toggle, { 12.0f, 12.0f });
    pumpMessages (10);
    // Detaches the stack-owned panel before the editor is closed, so the editor no longer refers
    // to it.
    editor.removeChildComponent (&panel);
    host->close();
    ASSERT_TRUE (host->open());
    // The reopened editor of this instance starts with tips off, as stored by the last click.
    EXPECT_FALSE (editorOf (*host).getTooltipWindow().mTooltipsEnabled);
    {
        auto other = makeEditor();
        EXPECT_FALSE (editorOf (*other).getTooltipWindow().mTooltipsEnabled);
    }
}
