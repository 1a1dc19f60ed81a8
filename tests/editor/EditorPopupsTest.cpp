// The editor's own popups with no window manager, driven through the windows' peers: what a menu
// or dialog covered is whole again on the frame after it closes, and every click on a menu's
// opener opens the menu once, the first time.

#include "effectview/EffectViewEditor.h"
#include "knobs/KnobTestSupport.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "support/WindowPixels.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVTopBarSaveButton.h"
#include "ui/views/QXVTopBarSettingsButton.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbitone::test;
using knobs::findOpenMenu;

namespace
{
// Two frames at the slowest tick JUCE gives a window.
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

juce::FileChooserDialogBox* findOpenFileDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

struct Popups : EffectViewEditor
{
    QXVEffectPanelPresetBar& bar() { return *dynamic_cast<QXVEffectPanelPresetBar*> (view().getPresetBar()); }

    // A click somewhere no control lies: on the backplate below the preset bar's left end.
    void clickEmptyPlace() { host.mouse().click (editor(), { 4.0f, 395.0f }); }

    // The window as the X server shows it, against a fresh paint of the same state: the number of
    // pixels that differ; the two images go to snapshots named after the step.
    int stalePixelsAfter (const juce::String& step)
    {
        pumpMessages (nextFrameMilliseconds);
        const auto shown = grabWindowPixels (editor());
        const auto fresh = renderComponent (editor());
        const auto stale = countDifferingPixels (shown, fresh, 24);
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

    // The save dialog, cancelled.
    p.bar().mSaveButton->mSubPresetMode = true;
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    p.click (*p.bar().mSaveButton);
    ASSERT_TRUE (waitUntil ([] { return findOpenFileDialog() != nullptr; }, 3000)) << "the desktop's own dialog opens";
    pumpMessages (nextFrameMilliseconds);
    findOpenFileDialog()->exitModalState (0);
    // Gone with its shadow's windows, not only hidden.
    ASSERT_TRUE (waitUntil ([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }, 2000));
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
