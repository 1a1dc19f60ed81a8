// The editor's own popups with no window manager, driven through the windows' peers: what a menu
// or dialog covered is whole again on the frame after it closes, and every click on a menu's
// opener opens the menu once, the first time.

#include "effectview/EffectViewEditor.h"
#include "knobs/KnobTestSupport.h"
#include "XTestPointer.h"
#include "support/DesktopActionsRecorder.h"
#include "support/PointerWarp.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "platform/QXVWindowSystemEvents.h"
#include "support/WindowPixels.h"
#include "ui/toolkit/QXVFileDialogPanel.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVTopBarSaveButton.h"
#include "ui/views/QXVTopBarSettingsButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace orbitone::test;
using knobs::findOpenMenu;

namespace
{
// A few frames after a popup's window is destroyed: its expose is handled on the first (JUCE ticks
// a window at 100 Hz without a display rate), painted on the second and shown on the third. Left to
// JUCE alone, the remains stay until the next input, however long that takes: only that outlasts
// this bound. The rest is room for a machine busy with parallel test runs, where a frame timer can be
// late and the first window of a fresh display loads its fonts (with five threads ready to run on
// every core, the remains of a menu were seen to stay for more than 2 s before the repaint came).
constexpr int fewFramesMilliseconds = 10000;
// Long enough for a menu to be drawn before it closes.
constexpr int nextFrameMilliseconds = 40;

int countOpenMenus()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            ++count;
    return count;
}

struct Popups : EffectViewEditor
{
    // A click somewhere no control lies: on the backplate below the preset bar's left end.
    void clickEmptyPlace() { host.mouse().click (editor(), { 4.0f, 395.0f }); }

    // The windows on the desktop with no popup open.
    const int windowsWithoutPopups = juce::Desktop::getInstance().getNumComponents();

    // Once the popup's windows are gone (not only hidden): the window as the X server shows it,
    // against a fresh paint of the same state, within a few frames. The number of pixels that still
    // differ then; the two images go to snapshots named after the step.
    int stalePixelsAfter (const juce::String& step)
    {
        const bool gone = waitUntil ([this] { return juce::Desktop::getInstance().getNumComponents() == windowsWithoutPopups; }, 10000);
        EXPECT_TRUE (gone) << step << ": the popup's windows are destroyed";
        juce::Image shown, fresh;
        int stale = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) fewFramesMilliseconds;
        do
        {
            pumpMessages (10);
            shown = grabWindowPixels (editor());
            fresh = renderComponent (editor());
            stale = countDifferingPixels (shown, fresh, 24);
        } while (stale > 0 && juce::Time::getMillisecondCounter() < deadline);
        if (stale > 0)
        {
            writeSnapshot (shown, "popup-close-" + step + "-shown");
            writeSnapshot (fresh, "popup-close-" + step + "-fresh");
        }
        return stale;
    }
};
} // namespace

TEST (EditorPopups, WhatAPopupCoveredIsWholeOnTheNextFrame)
{
    // Under the sanitizers a frame takes far more than a frame's time to paint; the repaint is
    // timed in the optimised pass.
    if (ASAN_BUILD)
        GTEST_SKIP() << "timed in the optimised build";
    Popups p;
    DesktopActionsRecorder desktop;
    auto& view = p.view();
    ASSERT_EQ (p.stalePixelsAfter ("opened"), 0) << "the window shows its own paint before any popup";

    // A choice in each dropdown's list.
    const std::pair<QXVDropdown*, const char*> choices[] = { { view.mShiftModeDropdown.get(), "Ring Mod" },
                                                             { view.mFrequencyMappingDropdown.get(), "Slow" },
                                                             { view.mFMSourceDropdown.get(), "Noise" } };
    for (const auto& [dropdown, text] : choices)
    {
        ASSERT_TRUE (p.choose (*dropdown, text)) << text;
        EXPECT_EQ (p.stalePixelsAfter (juce::String (text).toLowerCase().replaceCharacter (' ', '-')), 0) << "after choosing " << text;
    }

    // The settings menu, closed by a click beside it.
    auto& gear = *p.bar().mSettingsButton;
    p.host.mouse().click (gear, gear.getLocalBounds().toFloat().getCentre());
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    pumpMessages (nextFrameMilliseconds);
    p.clickEmptyPlace();
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() == nullptr; }, 2000));
    EXPECT_EQ (p.stalePixelsAfter ("settings-menu"), 0);

    // A knob's right-click menu.
    auto& frequency = *view.mFrequencyKnob;
    p.host.mouse().rightClick (frequency, frequency.getLocalBounds().toFloat().getCentre());
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    pumpMessages (nextFrameMilliseconds);
    p.clickEmptyPlace();
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() == nullptr; }, 2000));
    EXPECT_EQ (p.stalePixelsAfter ("knob-menu"), 0);

    // The save dialog, cancelled: a card inside the editor.
    p.bar().mSaveButton->mSubPresetMode = true;
    p.click (*p.bar().mSaveButton);
    ASSERT_TRUE (waitUntil ([&p] { return findDescendant<QXVFileDialogPanel> (p.editor()) != nullptr; }, 3000)) << "the dialog opens";
    pumpMessages (nextFrameMilliseconds);
    p.click (findDescendant<QXVFileDialogPanel> (p.editor())->getCancelButton());
    ASSERT_TRUE (waitUntil ([&p] { return findDescendant<QXVFileDialogPanel> (p.editor()) == nullptr; }, 3000)) << "and goes";
    // Off the save button, whose tooltip would otherwise open over the window while it is compared.
    p.host.mouse().move (p.editor(), { 4.0f, 395.0f });
    EXPECT_EQ (p.stalePixelsAfter ("save-dialog"), 0);
}

TEST (EditorPopups, EveryClickOpensItsMenuOnceTheFirstTime)
{
    Popups p;
    auto& view = p.view();
    auto& mouse = p.host.mouse();
    const auto centre = [] (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); };

    struct Opener
    {
        const char* name;
        std::function<void()> click;
        // True once a dismissed menu has finished closing (its callback has run).
        std::function<bool()> settled;
    };
    const auto dropdownOpener = [&] (const char* name, QXVDropdown& dropdown)
    {
        return Opener { name, [&] { mouse.click (dropdown, centre (dropdown)); }, [&] { return ! dropdown.mComboBox->isPopupActive(); } };
    };
    const auto always = [] { return true; };
    const Opener openers[] = {
        dropdownOpener ("shift style", *view.mShiftModeDropdown),
        dropdownOpener ("frequency mapping", *view.mFrequencyMappingDropdown),
        dropdownOpener ("FM source", *view.mFMSourceDropdown),
        { "settings gear", [&] { mouse.click (*p.bar().mSettingsButton, centre (*p.bar().mSettingsButton)); }, always },
        { "Frequency right-click", [&] { mouse.rightClick (*view.mFrequencyKnob, centre (*view.mFrequencyKnob)); }, always },
    };

    constexpr int clicks = 200;
    for (const auto& opener : openers)
    {
        int openedOnce = 0, missed = 0;
        for (int i = 0; i < clicks && missed < 5; ++i)
        {
            opener.click();
            // Opening takes one turn of the message loop; a second menu would come on the next.
            const bool opened = waitUntil ([] { return countOpenMenus() > 0; }, 500);
            pumpMessages (5);
            if (opened && countOpenMenus() == 1)
                ++openedOnce;
            else
                ++missed;
            juce::PopupMenu::dismissAllActiveMenus();
            ASSERT_TRUE (waitUntil ([&] { return countOpenMenus() == 0 && opener.settled(); }, 1000)) << opener.name;
        }
        EXPECT_EQ (openedOnce, clicks) << opener.name << ": every click opens exactly one menu";
    }
}

// The same clicks made by the X server (XTest): the press and its release reach the editor's
// connection as a user's do, and nothing else follows them. A press that some round trip left in
// Xlib's queue would wait there for the next input, which never comes: its menu would open late or
// not at all.
TEST (EditorPopups, RealPressesOpenTheirMenuOncePromptly)
{
    XTestPointer pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "the display has no XTest extension";

    // However the test ends, the pointer goes back where no window opens.
    const struct ParkedAfterwards
    {
        ~ParkedAfterwards() { warpPointerTo (1919, 1079); }
    } parked;

    Popups p;
    // No tooltip window opens while the pointer rests: the server's new pop-up windows are menus.
    p.editor().getTooltipWindow().mTooltipsEnabled = false;
    auto& view = p.view();
    auto& windows = juce::Desktop::getInstance();
    struct Opener
    {
        const char* name;
        juce::Component& target;
        int button;
        std::function<bool()> settled;
    };
    const auto closed = [] (QXVDropdown& dropdown) { return [&dropdown] { return ! dropdown.mComboBox->isPopupActive(); }; };
    const auto always = [] { return true; };
    const Opener openers[] = {
        { "shift style", *view.mShiftModeDropdown, 1, closed (*view.mShiftModeDropdown) },
        { "frequency mapping", *view.mFrequencyMappingDropdown, 1, closed (*view.mFrequencyMappingDropdown) },
        { "FM source", *view.mFMSourceDropdown, 1, closed (*view.mFMSourceDropdown) },
        { "settings gear", *p.bar().mSettingsButton, 1, always },
        { "Frequency right-click", *view.mFrequencyKnob, 3, always },
    };

    // A menu opens within a few frames; the bound leaves room for a machine busy with other tests.
    // A press left waiting never opens one here, as no further input comes.
    constexpr double promptMilliseconds = 2000.0;
    constexpr int MISSED_PRESS_ALLOWANCE = 2;
#if ! defined(ORBITONE_ASAN_BUILD)
    constexpr int clicks = 200;
#else
    // Sanitizer builds take several times longer per menu.
    constexpr int clicks = 50;
#endif
    for (const auto& opener : openers)
    {
        const auto centre = opener.target.getScreenBounds().toFloat().getCentre();
        pointer.moveTo (windows.getDisplays().logicalToPhysical (centre).roundToInt());
        pumpMessages (20);

        int openedOnce = 0, doubled = 0, late = 0, missed = 0, closedUnseen = 0;
        double slowest = 0.0;
        for (int i = 0; i < clicks && missed <= MISSED_PRESS_ALLOWANCE + 3; ++i)
        {
            pointer.takeNewPopupWindowCount();
            const auto pressed = juce::Time::getMillisecondCounterHiRes();
            pointer.click (opener.button);
            // Every other press, the editor's connection asks the server something before its
            // handler has run, as JUCE's tooltip and menu timers do when they read the pointer: the
            // reply comes after the press and release, which Xlib reads into its own queue.
            if (i % 2 == 1)
                juce::ignoreUnused (juce::Desktop::getMousePosition());
            const bool opened = waitUntil ([] { return countOpenMenus() > 0; }, 5000);
            const auto took = juce::Time::getMillisecondCounterHiRes() - pressed;
            // Room for a doubled press to open a second menu, or to close this one.
            pumpMessages (30);
            // On a starved machine the toolkit can close a menu before the test looks (its release
            // check or focus check ran late): the server still made the menu's window, in time.
            const bool openedUnseen = ! opened && pointer.takeNewPopupWindowCount() > 0;
            if (openedUnseen)
                ++closedUnseen;
            if (! opened && ! openedUnseen)
                ++missed;
            else if (openedUnseen || countOpenMenus() == 1)
                ++openedOnce;
            else
                ++doubled;
            if (opened)
            {
                slowest = std::max (slowest, took);
                late += took > promptMilliseconds ? 1 : 0;
            }
            // Closed and its window destroyed: a hidden menu's window can stay mapped until the next
            // frame writes out the unmapping, and a press at once would land on it.
            juce::PopupMenu::dismissAllActiveMenus();
            // The server, too, shows no menu any more: JUCE's unmapping may still wait in its output.
            ASSERT_TRUE (waitUntil ([&] { return countOpenMenus() == 0 && opener.settled() && windows.getNumComponents() == p.windowsWithoutPopups
                                                 && pointer.countMappedPopupWindows() == 0; },
                                    2000))
                << opener.name;
        }
        // A press left in Xlib's queue opens no menu for nearly every other press; a fully loaded
        // machine has been seen to lose one press in a few hundred with no window made for it.
        EXPECT_LE (missed, MISSED_PRESS_ALLOWANCE) << opener.name << ": " << missed << " presses opened no menu";
        EXPECT_EQ (doubled, 0) << opener.name << ": no press opens two menus";
        EXPECT_EQ (openedOnce + missed, clicks) << opener.name;
        // A menu that waits for something (a timer, the next frame of a slow tick) is late at nearly
        // every press; a machine busy with other suites holds up one press in a few hundred.
        EXPECT_LE (late, MISSED_PRESS_ALLOWANCE) << opener.name << ": " << late << " menus opened later than " << promptMilliseconds
                                                 << " ms; the slowest took " << slowest << " ms";
        std::cout << "[          ] " << opener.name << ": " << openedOnce << " of " << clicks << " presses opened one menu, the slowest in "
                  << juce::roundToInt (slowest) << " ms; " << closedUnseen << " closed before the test saw them" << std::endl;
    }
}

TEST (EditorPopups, MenusAreSquareWhereTheirWindowCannotBeTransparent)
{
    Popups p;
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "Xvfb without a compositing window manager";
    auto& gear = *p.bar().mSettingsButton;
    p.host.mouse().click (gear, gear.getLocalBounds().toFloat().getCentre());
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    pumpMessages (nextFrameMilliseconds);

    // The menu window is opaque here, and JUCE fills it white before the look-and-feel draws.
    auto* menu = findOpenMenu();
    ASSERT_TRUE (menu->isOpaque());
    const auto image = renderComponent (*menu);
    writeSnapshot (image, "popup-menu-opaque-window");
    const int right = image.getWidth() - 1, bottom = image.getHeight() - 1;
    for (const auto corner : { juce::Point<int> { 0, 0 }, { right, 0 }, { 0, bottom }, { right, bottom }, { 2, 2 }, { right - 2, bottom - 2 } })
        EXPECT_TRUE (pixelDiffers (image, corner.x, corner.y, juce::Colours::white, 96)) << "no white corner at " << corner.toString();
    EXPECT_TRUE (pixelNear (image, 2, 2, QXVInterfaceDefines::Colors::MONO_500, 12)) << "the menu's own fill reaches its corner";
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (EditorPopups, TheResizeCornerShowsAGripAndTheTopBarNoFalseOne)
{
    Popups p;
    auto& editor = p.editor();
    juce::Component* corner = nullptr;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    const auto area = corner->getBoundsInParent();
    EXPECT_EQ (area, juce::Rectangle<int> (editor.getWidth() - 18, editor.getHeight() - 18, 18, 18));

    const auto withGrip = renderComponent (editor);
    corner->setVisible (false);
    const auto withoutGrip = renderComponent (editor);
    corner->setVisible (true);
    writeSnapshot (withGrip.getClippedImage (area.expanded (12)).rescaled (area.getWidth() * 4 + 96, area.getHeight() * 4 + 96,
                                                                          juce::Graphics::lowResamplingQuality),
                   "editor-resize-grip");
    EXPECT_GT (countDifferingPixels (withGrip.getClippedImage (area), withoutGrip.getClippedImage (area), 24), 20)
        << "the corner that resizes draws a grip";

    // Where the backplate once had a dotted patch at the top right: plain plate, nothing to grab.
    const juce::Rectangle<int> formerPatch (716, 6, 20, 16);
    const auto plate = withGrip.getClippedImage (formerPatch);
    const auto reference = plate.getPixelAt (0, 0);
    int marks = 0;
    for (int y = 0; y < plate.getHeight(); ++y)
        for (int x = 0; x < plate.getWidth(); ++x)
            marks += colourDistance (plate.getPixelAt (x, y), reference) > 10 ? 1 : 0;
    EXPECT_EQ (marks, 0) << "no grip-like marks at the top right";
}

TEST (EditorPopups, AnIdleEditorAsksTheWindowSystemNothingPerFrame)
{
    Popups p;
    // Events the display queued for this process before (an earlier test's windows on the same
    // display) cost requests as they are handled: the measure starts once a fifth of a second has
    // passed with fewer requests than a per-frame question would send in it (a component asking X
    // something on every tick never gets there, and is caught below after the bound).
    for (int settle = 0; settle < 25; ++settle)
    {
        const auto start = QXVWindowSystemEvents::getNextRequestSerial();
        pumpMessages (200);
        if (QXVWindowSystemEvents::getNextRequestSerial() - start < 10u)
            break;
    }
    // Half a second of frames (JUCE ticks at 100 Hz here) with nothing changing: JUCE's own
    // timers send a few requests (the tooltip window asks for the pointer); a component that asks
    // X something on every frame tick would send one per tick, for each such component.
    const auto before = QXVWindowSystemEvents::getNextRequestSerial();
    pumpMessages (500);
    const auto sent = QXVWindowSystemEvents::getNextRequestSerial() - before;
    EXPECT_LT (sent, 40u) << "requests sent by the idle editor in 0.5 s";
}
