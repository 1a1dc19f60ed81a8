// The plug-in's window as a host opens it: its size from the stored scale and the display, host
// and corner resizes, the messages it follows, the shared look-and-feel, the notification popup
// over the main view, screenshots and snapshots of the shell.

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVNotification.h"
#include "online/QXVYesNo.h"
#include "support/DesktopActionsRecorder.h"
#include "support/DisplayExtensions.h"
#include "support/EditorUnderTest.h"
#include "support/PluginInstances.h"
#include "support/PointerWarp.h"
#include "support/SanitizerBuild.h"
#include "support/TemporaryDesktop.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"
#include "ui/views/QXVActionableIssueView.h"
#include "ui/toolkit/QXVEditorScreenshot.h"
#include "ui/views/QXVActionableIssuePanel.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/toolkit/QXVEditorScaleRules.h"
#include "ui/views/QXVGlobalSettingsPopupMenu.h"
#include "support/ScreenCapture.h"
#include "ui/views/QXVMainView.h"
#include "frame/QXVFolderManager.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "ui/toolkit/QXVButton.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

namespace
{
// Drives the plug-in's real editor through an EditorUnderTest host and checks what a user or host
// sees. It covers the opening size taken from the stored scale and fitted to the display, and
// menu, host and corner resizes held to 746:431 between half and four times that size. It also
// covers the shared look-and-feel, the notification popup and its dim, screenshots, OpenGL,
// tooltips and rendered snapshots. Plugin resets the machine-wide scale to 1 when built, so tests
// using it start at 746x431. ScopedDisplay replaces the editors' display source for its scope.
// Messages are posted and the loop pumped, so each check sees their effects.
const auto& SCALE = QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR;
using Size = juce::Point<int>;

// The real plug-in with its editor open at scale 1, and the ways in that the tests use.
struct Plugin
{
    // Owns the processor and its open editor; close() and open() let a test reopen the window over
    // the same processor and settings.
    EditorUnderTest host;

    // The posted change message is what makes an open editor apply a newly stored scale, as every
    // scale change in these tests does.
    Plugin()
    {
        // The scale is machine-wide: start from the one a fresh machine opens at.
        settings().setSetting (SCALE, 1.0);
        post ("EDITOR_SCALE_FACTOR_CHANGED");
    }

    // Each accessor goes through the host every time it is called, so after close() and open() it
    // reaches the new editor rather than the one that was closed.
    QXVProcessorInterface& processor() { return *dynamic_cast<QXVProcessorInterface*> (&host.processor()); }
    QXVGlobalInfoInterface& settings() { return *processor().getGlobalInfo(); }
    QXVActionableIssueManagerInterface& issues() { return *processor().getActionableIssueManager(); }
    OrbitoneAudioProcessorEditor& editor() { return *dynamic_cast<OrbitoneAudioProcessorEditor*> (host.editor()); }
    // The popup is found inside the current editor's main view, so it belongs to whichever editor
    // is open now.
    QXVActionableIssueView& popup() { return *editor().getMainView()->getActionableIssueView(); }
    Size size() { return { editor().getWidth(), editor().getHeight() }; }
    // Tests compare this with the width over 746 after resizes, so the stored scale tracks the
    // editor's width rather than a rounded factor.
    double storedScale() { return (double) settings().getSetting (SCALE, {}); }

    // Posting only queues the message; pumping the loop afterwards lets the editor handle it, and
    // anything it posts in turn, before the caller checks.
    void post (const juce::String& id)
    {
        processor().getMessageManagerInterface()->postMessage (id);
        pumpMessages (10);
    }

    // Writes the scale into "global.settings" as a hand or another program would, so that the
    // next editor reads it from disk; a void value removes it.
    void writeScaleToDisk (const juce::var& value)
    {
        // Edits the settings file in place so its other entries survive; the next editor parses
        // whatever text is there, which is how the damaged values in the opening cases reach it.
        const auto file = settings().getGlobalSettingsFile();
        auto xml = juce::parseXML (file);
        // An ASSERT inside a void helper only returns from the helper, so the calling test carries
        // on after a failure here.
        ASSERT_NE (xml, nullptr);
        // A void var, as the {} entries in the case table give, removes the attribute, so the
        // editor opens as on a machine that never stored a scale.
        if (value.isVoid())
            xml->removeAttribute (SCALE);
        else
            xml->setAttribute (SCALE, value.toString());
        ASSERT_TRUE (xml->writeTo (file));
    }
};

// One display of the given usable size, for every editor while it lives.
struct ScopedDisplay
{
    explicit ScopedDisplay (juce::Rectangle<int> area)
    {
        // Every editor asks this source for its displays; the one entry pairs the rectangle with
        // itself, so the size limits depend only on that rectangle.
        QXVEditorBase::setDisplaySource ([area] { return std::vector<QXVEditorScaleRules::DisplayArea> { { area, area } }; });
    }
    // Clears the source with an empty function when the scope ends, so the rectangle does not
    // reach later tests.
    ~ScopedDisplay() { QXVEditorBase::setDisplaySource ({}); }
};

// The smaller displays rule out some scales: 746 x 1.1 = 820.6 is wider than 800, and 640 leaves
// room for 0.8 (596.8 wide) but not 1.0 (746 wide).
const juce::Rectangle<int> fullHd (0, 0, 1920, 1080), vga (0, 0, 640, 480), small (0, 0, 800, 500);

// A notification the user has to answer before anything else.
class UnskippableNotice : public QXVIssues::Notification
{
public:
    explicit UnskippableNotice (QXVProcessorInterface* processor) : Notification (processor, "Folder missing", "Reinstall.", "", {}) {}
    // The only difference from a plain Notification; the tests expect such an issue to show the
    // popup without being asked.
    bool isUnskippable() const override { return true; }
};

::testing::AssertionResult keepsAspectWithinLimits (Size size)
{
    // Allows less than one pixel of height error: 1000 wide needs 1000 x 431 / 746 = 577.75, so
    // 577 and 578 pass and 579 fails.
    const double heightForWidth = size.x * 431.0 / 746.0;
    if (std::abs (size.y - heightForWidth) >= 1.0)
        return ::testing::AssertionFailure() << size.x << "x" << size.y << " leaves 746:431";
    // The limits are half the base size, 373 by 215.5 taken up to 216, and four times it,
    // 2984x1724.
    if (size.x < 373 || size.x > 2984 || size.y < 216 || size.y > 1724)
        return ::testing::AssertionFailure() << size.x << "x" << size.y << " leaves 373x216..2984x1724";
    return ::testing::AssertionSuccess();
}

TEST (EditorWindow, OpensAtTheStoredScaleFittedToItsDisplay)
{
    // stored is written to disk, void for none; size is the expected window; storedAfter is the
    // scale the editor writes back and applies to its main view.
    struct Case
    {
        const char* name;
        juce::Rectangle<int> display;
        juce::var stored;
        Size size;
        double storedAfter;
    };
    // Opening truncates: 1.1 gives 746 x 1.1 = 820.6 -> 820 and 474.1 -> 474; on 640x480 the
    // editor falls to 0.8, so 596.8 x 344.8 -> 596x344; 1.34 gives 999.64 x 577.54 -> 999x577 and
    // stays unsnapped. Stored values that are not a positive number fall back to 1.0, or to 0.8
    // where 1.0 does not fit.
    const Case cases[] {
        { "none on 1920x1080", fullHd, {}, { 746, 431 }, 1.0 },
        { "none on 640x480", vga, {}, { 596, 344 }, 0.8 },
        { "1.1 truncated, kept exactly", fullHd, 1.1, { 820, 474 }, 1.1 },
        { "1.1 on 800x500", small, 1.1, { 746, 431 }, 1.0 },
        { "an unsnapped ratio kept", fullHd, 1.34, { 999, 577 }, 1.34 },
        { "zero", fullHd, 0.0, { 746, 431 }, 1.0 },
        { "negative", fullHd, -1.5, { 746, 431 }, 1.0 },
        { "not a number", fullHd, "nan", { 746, 431 }, 1.0 },
        { "text", fullHd, "large", { 746, 431 }, 1.0 },
        { "damaged on 640x480", vga, "-0", { 596, 344 }, 0.8 },
    };

    Plugin plugin;
    for (const auto& c : cases)
    {
        // Closing first makes the next open() build a new editor, which reads the value just
        // written to disk.
        plugin.host.close();
        plugin.writeScaleToDisk (c.stored);
        // Installed before open() so the fit is computed against this display, and removed again
        // at the end of each pass.
        const ScopedDisplay display (c.display);
        ASSERT_TRUE (plugin.host.open()) << c.name;
        EXPECT_EQ (plugin.size(), c.size) << c.name;
        EXPECT_DOUBLE_EQ (plugin.storedScale(), c.storedAfter) << c.name;
        // The main view keeps its unscaled 746x431 bounds and is scaled only by its transform,
        // whose x scale must equal the stored factor.
        EXPECT_FLOAT_EQ (plugin.editor().getMainView()->getTransform().mat00, (float) c.storedAfter) << c.name;
        EXPECT_EQ (plugin.editor().getMainView()->getBounds(), juce::Rectangle<int> (0, 0, 746, 431)) << c.name;
    }

    // A chosen scale is rounded where the opening truncated, and lands exactly.
    plugin.settings().setSetting (SCALE, 1.1);
    // A scale chosen while open is rounded instead: 820.6 becomes 821 where opening gave 820, and
    // 474.1 stays 474.
    plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
    EXPECT_EQ (plugin.size(), Size (821, 474));
    EXPECT_EQ (plugin.storedScale(), 1.1);
    EXPECT_EQ (plugin.editor().getMainView()->getTransform().mat00, 1.1f);

    // On a large display a request exactly between two factors takes the first.
    const ScopedDisplay display (fullHd);
    // 1.625 is midway between 1.5 and 1.75, and the tie goes to the smaller; 1.1 comes back
    // unchanged.
    EXPECT_EQ (plugin.editor()._snapToDefinedScaleFactorForDisplay (1.625), 1.5);
    EXPECT_EQ (plugin.editor()._snapToDefinedScaleFactorForDisplay (1.1), 1.1);
}

TEST (EditorWindow, EverySizeFromTheMenuStaysOnASmallScreen)
{
    // 1000x700: 125 % is the largest defined size that fits, as an opening window finds.
    const juce::Rectangle<int> screen (0, 0, 1000, 700);
    const ScopedDisplay display (screen);
    Plugin plugin;
    auto& editor = plugin.editor();
    // The grip is found as the editor's ResizableCornerComponent child; if several existed, the
    // last one would win.
    juce::ResizableCornerComponent* grip = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
            grip = found;
    ASSERT_NE (grip, nullptr);

    // The plug-in's settings menu, built without being shown, so that its item ids can be looked
    // up and applied directly.
    QXVGlobalSettingsPopupMenu menu (&plugin.processor(), "Orbitone", 3, {}, juce::AudioProcessor::wrapperType_VST);
    // 1.5 needs a width of 746 x 1.5 = 1119, more than the 1000-pixel screen, so 1.25 (932.5 by
    // 538.75 before rounding) is the last factor that fits and the size every larger pick ends at.
    const auto largestFitting = QXVEditorScaleRules::resizedSize ({ 746, 431 }, 1.25);
    for (const auto factor : QXVGlobalInfoDefines::EDITOR_SCALE_FACTORS)
    {
        // Items are matched by label, the factor as a whole percentage such as 110% for 1.1; an id
        // still 0 means no item had that label.
        const auto text = juce::String (juce::roundToInt (factor * 100.0)) + "%";
        SCOPED_TRACE (text.toStdString());
        int id = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu.getMenu(), true); it.next();)
            if (it.getItem().text == text)
                id = it.getItem().itemID;
        ASSERT_NE (id, 0);
        // Applying the id takes the same path as a user's choice; the loop is then pumped long
        // enough for the resize it posts.
        menu._applyResult (id);
        pumpMessages (20);

        const auto expected = factor <= 1.25 ? QXVEditorScaleRules::resizedSize ({ 746, 431 }, factor) : largestFitting;
        EXPECT_EQ (plugin.size(), expected);
        EXPECT_TRUE (screen.contains (editor.getScreenBounds())) << editor.getScreenBounds().toString();
        EXPECT_TRUE (screen.contains (grip->getScreenBounds())) << grip->getScreenBounds().toString();
        // The grip is 18 pixels square and flush with the bottom-right corner of whatever size the
        // editor ended at.
        EXPECT_EQ (grip->getBounds(), juce::Rectangle<int> (expected.x - 18, expected.y - 18, 18, 18));
        // After a refresh exactly one size is ticked: the pick itself, or 125% when the pick was
        // clamped to it.
        menu._refreshTicks();
        for (juce::PopupMenu::MenuItemIterator it (menu.getMenu(), true); it.next();)
            if (it.getItem().text.endsWith ("%"))
                EXPECT_EQ (it.getItem().isTicked, it.getItem().text == (factor <= 1.25 ? text : juce::String ("125%"))) << it.getItem().text;
    }

    // What the screen shows at the largest pick: the whole window, the grip drawn in its corner.
    const auto onScreen = captureOnScreen (editor);
    writeSnapshot (onScreen, "editor-menu-size-200-on-1000x700");
    ASSERT_EQ (onScreen.getBounds().getBottomRight(), largestFitting);
    grip->setVisible (false);
    const auto withoutGrip = renderComponent (editor);
    grip->setVisible (true);
    const auto gripArea = grip->getBounds();
    // Inside the grip more than 10 pixels differ beyond a tolerance of 30, while 40 pixels to the
    // left fewer than 5 do, so the grip draws only in its corner.
    EXPECT_GT (countDifferingPixels (onScreen.getClippedImage (gripArea), withoutGrip.getClippedImage (gripArea), 30), 10)
        << "the grip's lines show";
    const auto beside = gripArea.translated (-40, 0);
    EXPECT_LT (countDifferingPixels (onScreen.getClippedImage (beside), withoutGrip.getClippedImage (beside), 30), 5) << "and only there";
}

TEST (EditorWindow, HostResizesKeepTheAspectAndLimits)
{
    Plugin plugin;
    auto& editor = plugin.editor();
    ASSERT_EQ (plugin.size(), Size (746, 431));
    EXPECT_TRUE (editor.isResizable());

    struct Case
    {
        Size requested, expected;
    };
    // The larger of the sizes the width and the height ask for, as a corner drag would give it.
    const Case cases[] {
        { { 1000, 431 }, { 1000, 578 } }, { { 746, 800 }, { 1385, 800 } },  { { 100, 50 }, { 374, 216 } },
        { { 5000, 5000 }, { 2984, 1724 } }, { { 373, 216 }, { 373, 216 } }, { { 1492, 862 }, { 1492, 862 } },
        { { 1119, 646 }, { 1119, 646 } },
    };
    // 1000x431 asks for width 1000 (height 577.75 -> 578) and for height 431 (width 746), so
    // 1000x578. 746x800 asks for 800 x 746 / 431 = 1384.7 -> 1385 wide. 100x50 stops at the
    // minimum height 216, whose width 216 x 746 / 431 = 373.9 rounds to 374. 5000x5000 clamps to
    // 2984x1724.
    for (const auto& c : cases)
    {
        // The VST2 wrapper sets the editor's bounds directly when the host resizes its window.
        editor.setSize (c.requested.x, c.requested.y);
        EXPECT_EQ (plugin.size(), c.expected) << c.requested.x << "x" << c.requested.y;
        EXPECT_TRUE (keepsAspectWithinLimits (plugin.size()));
        // The stored scale is the width over 746 and is not snapped to a menu factor, so 1385 wide
        // stores about 1.857.
        EXPECT_DOUBLE_EQ (plugin.storedScale(), c.expected.x / 746.0);
    }

    // A finished preset load brings the window back to the stored scale.
    plugin.settings().setSetting (SCALE, 1.25);
    // The load reapplies the stored 1.25: 746 x 1.25 = 932.5 gives 932, and 431 x 1.25 = 538.75
    // gives 539.
    plugin.post ("PRESET_LOAD_FINISHED");
    EXPECT_EQ (plugin.size(), Size (932, 539)) << "932.5 rounds to even";
}

// A host's wrapper as the VST2 one behaves: it holds the editor in a window of its own, gives the
// editor the host's content scale as its transform, and measures the editor through it in whole
// pixels both ways. Its window is the smallest area around the scaled editor; after a scale change,
// or when the host resizes its window, it hands the editor the smallest area around that.
class HostWrapperStandIn : public juce::Component
{
public:
    // The window takes its size from the editor before it goes on the desktop at 40,40; the editor
    // sits at the window's origin.
    explicit HostWrapperStandIn (juce::AudioProcessorEditor& editor) : mEditor (editor)
    {
        addAndMakeVisible (editor);
        _followEditor();
        setTopLeftPosition (40, 40);
        addToDesktop (0);
        setVisible (true);
    }
    ~HostWrapperStandIn() override
    {
        removeChildComponent (&mEditor);
        removeFromDesktop();
    }

    void setHostScale (float scale)
    {
        // The window's area is converted into editor coordinates under the old scale, then set as
        // the editor's bounds under the new one; the steps below expect the editor to keep its own
        // size through that rounding.
        const auto handed = mEditor.getLocalArea (this, getLocalBounds());
        {
            // The flag keeps childBoundsChanged from resizing the window while the editor's bounds
            // are being set; the window follows once, after both steps.
            const juce::ScopedValueSetter<bool> sizing (mSizingEditor, true);
            mEditor.setScaleFactor (scale);
            mEditor.setBounds (handed.withPosition (0, 0));
        }
        _followEditor();
    }

    void hostResizesWindow (int width, int height)
    {
        {
            const juce::ScopedValueSetter<bool> sizing (mSizingEditor, true);
            // The window takes the host's size first, then the editor gets that area in its own
            // coordinates, which it may adjust to its aspect.
            setSize (width, height);
            mEditor.setBounds (mEditor.getLocalArea (this, getLocalBounds()).withPosition (0, 0));
        }
        _followEditor();
    }

    // Any resize the editor makes on its own, such as after a menu pick or a preset load, pulls
    // the window along; during the wrapper's own sizing the follow waits.
    void childBoundsChanged (juce::Component*) override
    {
        if (! mSizingEditor)
            _followEditor();
    }

private:
    void _followEditor()
    {
        // The editor's bounds are mapped through its transform: at 1.25, 746x431 spans
        // 932.5x538.75, and the window becomes 933x539.
        const auto area = getLocalArea (&mEditor, mEditor.getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
    }

    // The wrapper adds the editor as a child and removes it again in its destructor, but never
    // deletes it.
    juce::AudioProcessorEditor& mEditor;
    // True while the wrapper itself sets the editor's bounds.
    bool mSizingEditor = false;
};

TEST (EditorWindow, AHostScaleComesOnTopAndTheEditorsOwnLandsExactly)
{
    // Built without the EditorUnderTest host, so that the wrapper below and not the host holds the
    // editor.
    const auto processor = makeProcessor();
    auto& settings = *processor->getGlobalInfo();
    settings.setSetting (SCALE, 1.0);
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditorIfNeeded());
    auto& editor = *dynamic_cast<OrbitoneAudioProcessorEditor*> (created.get());
    HostWrapperStandIn wrapper (editor);
    pumpMessages (10);

    // Stores a factor and posts its change message; the step loop does the pumping.
    const auto pick = [&] (double factor) {
        settings.setSetting (SCALE, factor);
        processor->getMessageManagerInterface()->postMessage ("EDITOR_SCALE_FACTOR_CHANGED");
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        Size own, window;
        double stored;
    };
    // The scale a host sends multiplies the editor's own: its own size and scale stay, whatever
    // the host's rounding, and the window is the smallest area around the two.
    const Step steps[] {
        { "host 1.25", [&] { wrapper.setHostScale (1.25f); }, { 746, 431 }, { 933, 539 }, 1.0 },
        { "host 1.5", [&] { wrapper.setHostScale (1.5f); }, { 746, 431 }, { 1119, 647 }, 1.0 },
        { "host 1.75", [&] { wrapper.setHostScale (1.75f); }, { 746, 431 }, { 1306, 755 }, 1.0 },
        { "host 1.0", [&] { wrapper.setHostScale (1.0f); }, { 746, 431 }, { 746, 431 }, 1.0 },
        { "host 1.25 again", [&] { wrapper.setHostScale (1.25f); }, { 746, 431 }, { 933, 539 }, 1.0 },
        { "menu 1.1 under it", [&] { pick (1.1); }, { 821, 474 }, { 1027, 593 }, 1.1 },
        { "host 1.5 over 1.1", [&] { wrapper.setHostScale (1.5f); }, { 821, 474 }, { 1232, 711 }, 1.1 },
        { "host 1.0 under 1.1", [&] { wrapper.setHostScale (1.0f); }, { 821, 474 }, { 821, 474 }, 1.1 },
        { "menu 1.0", [&] { pick (1.0); }, { 746, 431 }, { 746, 431 }, 1.0 },
        // A free resize by the host keeps the width's scale, its own rounding left alone.
        { "host 1.25, window dragged", [&] { wrapper.setHostScale (1.25f); wrapper.hostResizesWindow (1000, 578); }, { 800, 463 }, { 1000, 579 }, 800.0 / 746.0 },
        { "host 1.0 after the drag", [&] { wrapper.setHostScale (1.0f); }, { 800, 463 }, { 800, 463 }, 800.0 / 746.0 },
        { "host 1.5, then a preset load at 1.0",
          [&] {
              wrapper.setHostScale (1.5f);
              settings.setSetting (SCALE, 1.0);
              processor->getMessageManagerInterface()->postMessage ("PRESET_LOAD_FINISHED");
          },
          { 746, 431 }, { 1119, 647 }, 1.0 },
    };
    // Under host 1.5 the 746x431 editor spans 1119x646.5, so the window is 1119x647; at 1.75 it
    // spans 1305.5x754.25 -> 1306x755. Menu 1.1 under 1.25 gives 821x474 and 1026.25x592.5 ->
    // 1027x593. The 1000x578 drag gives the editor 1000 / 1.25 = 800 wide, height 463 by its
    // aspect, and 463 x 1.25 = 578.75 makes the window 579.
    for (const auto& step : steps)
    {
        step.act();
        pumpMessages (5);
        EXPECT_EQ (Size (editor.getWidth(), editor.getHeight()), step.own) << step.what;
        EXPECT_EQ (Size (wrapper.getWidth(), wrapper.getHeight()), step.window) << step.what;
        EXPECT_EQ ((double) settings.getSetting (SCALE, {}), step.stored) << step.what;
        // The main view's transform carries only the editor's own factor, so the picture's scale
        // is the stored value whatever the host passes to setScaleFactor.
        EXPECT_EQ (editor.getMainView()->getTransform().mat00, (float) step.stored) << step.what << ": the picture's scale";
    }
    created.reset();
}

TEST (EditorWindow, TheResizeCornerDragsAtTheFixedAspect)
{
    Plugin plugin;
    auto& editor = plugin.editor();
    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = found;
    ASSERT_NE (corner, nullptr);
    // At 746x431 the 18-pixel corner starts at 728,413.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (746 - 18, 431 - 18, 18, 18));
    EXPECT_TRUE (corner->isVisible() && corner->isAlwaysOnTop());
    EXPECT_EQ (editor.getIndexOfChildComponent (corner), editor.getNumChildComponents() - 1) << "above the main view";

    // The drag starts 5 pixels inside the corner and moves 200 right and 100 down. The width asks
    // for 946 and the height for 531; the width wins, so the height is 946 x 431 / 746 = 546.6 ->
    // 547.
    plugin.host.mouse().drag (editor, { 741.0f, 426.0f }, { 941.0f, 526.0f });
    pumpMessages (20);
    EXPECT_EQ (plugin.size(), Size (946, 547));
    EXPECT_DOUBLE_EQ (plugin.storedScale(), 946.0 / 746.0);
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (946 - 18, 547 - 18, 18, 18));

    // Dragging far up and left asks for less than the minimum; the editor stops at 374x216, as for
    // the host's 100x50, while a request of exactly 373x216 is kept.
    plugin.host.mouse().drag (editor, { 941.0f, 542.0f }, { 41.0f, 42.0f });
    pumpMessages (20);
    EXPECT_EQ (plugin.size(), Size (374, 216)) << "no smaller than half the base size";
    EXPECT_TRUE (keepsAspectWithinLimits (plugin.size()));
}

TEST (EditorWindow, EditorsShareOneLookAndFeelThatOutlivesEachOfThem)
{
    // A weak reference turns null when the look-and-feel is deleted, so its lifetime is checked
    // without keeping it alive.
    juce::WeakReference<juce::LookAndFeel> shared;
    {
        Plugin first;
        Plugin second;
        auto& lookAndFeel = first.editor().getSharedLookAndFeel();
        EXPECT_EQ (&lookAndFeel, &second.editor().getSharedLookAndFeel());
        // It is also installed as JUCE's default look-and-feel, so components without one of their
        // own draw with it.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (&lookAndFeel));
        EXPECT_EQ (&first.editor().getLookAndFeel(), static_cast<juce::LookAndFeel*> (&lookAndFeel));
        shared = &lookAndFeel;

        // The last editor opened points it at its processor.
        EXPECT_EQ (lookAndFeel.mProcessorInterface, &second.processor());
        second.host.close();
        ASSERT_NE (shared.get(), nullptr) << "the first editor keeps it";
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.get());
        EXPECT_EQ (lookAndFeel.mProcessorInterface, nullptr) << "never left pointing at a processor that may go";
        first.host.close();
        EXPECT_EQ (shared.get(), nullptr) << "deleted with the last editor";
    }

    // A new editor makes a new one.
    Plugin again;
    // A new first editor creates a fresh shared instance, again installed as the default and
    // pointed at its processor.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*> (&again.editor().getSharedLookAndFeel()));
    EXPECT_EQ (again.editor().getSharedLookAndFeel().mProcessorInterface, &again.processor());
}

TEST (EditorWindow, ClosingDropsQueuedQuestionsOnly)
{
    Plugin plugin;
    auto* processor = &plugin.processor();
    auto question = std::make_shared<QXVIssues::YesNo> (processor, "Resave?", "All of them.", "Sure?", nullptr, nullptr, "Yes", "No",
                                                        QXVIssues::IconData {});
    auto notice = std::make_shared<QXVIssues::Notification> (processor, "Notice", "Read me.", "", QXVIssues::IconData {});
    plugin.issues().addActionableIssue (question, true, true);
    plugin.issues().addActionableIssue (notice, true, true);
    pumpMessages (10);
    // Both issues are queued before the close, so the checks after it depend only on what closing
    // removes.
    ASSERT_EQ (plugin.issues().getNumIssues(), 2);

    plugin.host.close();
    EXPECT_FALSE (plugin.issues().containsIssue (question));
    EXPECT_TRUE (plugin.issues().containsIssue (notice));
}

TEST (EditorWindow, ThePopupCoversTheWindowAboveTheEffectView)
{
    Plugin plugin;
    auto& mainView = *plugin.editor().getMainView();
    auto& popup = plugin.popup();
    // The popup spans the main view's whole unscaled area, so its dim covers the effect view,
    // which has the same bounds.
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    EXPECT_FALSE (popup.isVisible()) << "nothing queued";
    ASSERT_NE (mainView.getEffectView(), nullptr);
    EXPECT_EQ (mainView.getEffectView()->getName(), "QXVOrbitoneView");
    EXPECT_EQ (mainView.getEffectView()->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    EXPECT_LT (mainView.getIndexOfChildComponent (mainView.getEffectView()), mainView.getIndexOfChildComponent (&popup));
    EXPECT_EQ (mainView.getIndexOfChildComponent (&popup), mainView.getNumChildComponents() - 1);

    // The bell's request shows it, the main view's broadcast hides it and leaves the queue alone.
    auto notice = std::make_shared<QXVIssues::Notification> (&plugin.processor(), "Notice", "Read me.", "", QXVIssues::IconData {});
    // With false as the second argument the notice fills the popup's panels without opening it;
    // only the posted show request opens it.
    plugin.issues().addActionableIssue (notice, false, true);
    pumpMessages (10);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (popup.getPanels().size(), 1) << "updated from the queue";
    plugin.post ("SHOW_ACTIONABLE_ISSUE_POPUP");
    EXPECT_TRUE (popup.isShowing());
    // Hides the popup but, unlike popActionableIssue below, leaves the issue queued.
    mainView.hideAllFloatingPanels();
    pumpMessages (10);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_TRUE (plugin.issues().containsIssue (notice));

    plugin.post ("SHOW_ACTIONABLE_ISSUE_POPUP");
    plugin.post ("HIDE_ACTIONABLE_ISSUE_POPUP");
    // Each message is handled before the next is posted, so the hide that comes last leaves the
    // popup closed.
    EXPECT_FALSE (popup.isVisible());

    // Shown while the queue empties: hidden with it.
    plugin.post ("SHOW_ACTIONABLE_ISSUE_POPUP");
    // Popping the only issue empties the queue, and the popup hides itself without a hide request.
    plugin.issues().popActionableIssue (notice);
    pumpMessages (10);
    EXPECT_FALSE (popup.isVisible());
}

TEST (EditorWindow, ABrokenPresetChosenFromTheBrowseMenuShowsANotification)
{
    using namespace QXVInterfaceDefines::Colors;
    Plugin plugin;
    const auto broken = QXVFolderManager::getUserSubPresetsFolder ("Orbitone").getChildFile ("Broken.xml");
    // A truncated XML fragment in the user's sub-preset folder, which the browse menu lists but
    // cannot load.
    ASSERT_TRUE (broken.replaceWithText ("<QXVOrbitoneNode><Node_Properties"));
    // Rendered before the failure, as the reference for the undimmed view.
    const auto plain = renderComponent (plugin.editor());

    auto* bar = findDescendant<QXVEffectPanelPresetBar> (plugin.editor());
    ASSERT_NE (bar, nullptr);
    // The built menu pairs item ids with file paths; the broken file's id is found by its full
    // path, and 0 means it was not offered.
    const auto browse = bar->_buildBrowseMenu();
    int brokenId = 0;
    for (const auto& [id, path] : browse.paths)
        if (path == broken.getFullPathName())
            brokenId = id;
    ASSERT_NE (brokenId, 0) << "the browse menu offers the file";

    // Applying that id tries the load, which fails and queues one issue naming the file, shown at
    // once.
    bar->_applyBrowseMenuResult (browse, brokenId);
    pumpMessages (10);
    const auto queued = plugin.issues().getAllIssues();
    ASSERT_EQ (queued.size(), 1u);
    EXPECT_EQ (queued.front()->getMessageToUser(), "Error loading preset");
    EXPECT_TRUE (queued.front()->getSubMessageToUser().contains ("Broken.xml"));
    ASSERT_TRUE (plugin.popup().isShowing()) << "the user sees it at once";

    // The card over the dimmed effect view.
    const auto shown = renderComponent (plugin.editor());
    writeSnapshot (shown, "editor-broken-preset-notification");
    // The expected colour: the undimmed pixel at 650,300 with MONO_900 at alpha 0x80 laid over it;
    // this point lies beside the card.
    const auto dimmedBeneath = plain.getPixelAt (650, 300).overlaidWith (MONO_900.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (pixelNear (shown, 650, 300, dimmedBeneath, 2)) << "the effect view dimmed beside the card";
    ASSERT_EQ (plugin.popup().getPanels().size(), 1);
    const auto card = plugin.popup().getPanels()[0]->getBoundsInParent();
    // Four pixels below the card's top edge, at its centre, the colour is more than 20 away from
    // the dim. More than half of the card's area differs from the plain render beyond a tolerance
    // of 40.
    EXPECT_TRUE (pixelDiffers (shown, card.getCentreX(), card.getY() + 4, dimmedBeneath, 20)) << "the card is drawn";
    EXPECT_GT (countDifferingPixels (shown.getClippedImage (card), plain.getClippedImage (card), 40), card.getWidth() * card.getHeight() / 2);
    broken.deleteFile();
}

// Previous and next pressed in the window over a folder with an unreadable file: the press onto it
// shows the card and keeps the sound, the next press in the same direction goes on past it, and
// every readable preset is reached from either side.
TEST (EditorWindow, TheArrowsWalkPastABrokenPresetInBothDirections)
{
    Plugin plugin;
    auto& processor = plugin.processor();
    auto* actions = processor.getPresetManagerInterface()->getSubPresetActions();
    // The node state the preset bar loads into; its SUB_PRESET_NAME shows which preset is loaded.
    auto& node = processor.getAudioGraphManagerInterface()->getNodeProcessor (3)->getNodeState();
    const auto folder = QXVFolderManager::getSubPresetsFolder ("Orbitone");
    // Alpha and Gamma are valid presets built by getStandardSubPreset in separate subfolders;
    // Beta, beside Alpha in A, holds plain text.
    for (auto* path : { "A/Alpha.xml", "B/Gamma.xml" })
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (actions->getStandardSubPreset (3, file.getFileNameWithoutExtension()).toXmlString()));
    }
    ASSERT_TRUE (folder.getChildFile ("A/Beta.xml").replaceWithText ("Beta was never a preset"));
    // From DEFAULT the first next press lands on Alpha, and the walk then goes Alpha, Beta, Gamma.
    node.setProperty (QXVSubPresetActions::SUB_PRESET_NAME, "DEFAULT", nullptr);

    auto* bar = findDescendant<QXVEffectPanelPresetBar> (plugin.editor());
    ASSERT_NE (bar, nullptr);

    auto& mouse = plugin.host.mouse();
    const auto press = [&] (juce::Component& button) {
        mouse.click (button, button.getLocalBounds().toFloat().getCentre());
        pumpMessages (20);
    };
    // The card names the file; its only button puts it away.
    const auto dismissCard = [&] (const juce::String& fileName) {
        // Fails unless exactly one card shows and the active issue names the file, and unless
        // pressing the card's first button hides the popup and empties the queue.
        if (! plugin.popup().isShowing() || plugin.popup().getPanels().size() != 1)
            return ::testing::AssertionFailure() << "no card for " << fileName;
        auto& panel = *plugin.popup().getPanels()[0];
        const auto issue = plugin.issues().getActiveIssue();
        if (issue == nullptr || ! issue->getSubMessageToUser().contains (fileName))
            return ::testing::AssertionFailure() << "the card names " << (issue != nullptr ? issue->getSubMessageToUser() : "nothing");
        press (*panel.getButtons()[0]);
        if (plugin.popup().isShowing() || plugin.issues().hasIssuesInQueue())
            return ::testing::AssertionFailure() << "the card stayed";
        return ::testing::AssertionSuccess();
    };
    // The preset-name button's text, which shows the loaded preset.
    const auto shown = [&] { return bar->mPresetNameButton->getButtonText(); };
    const auto plain = renderComponent (plugin.editor());

    press (*bar->mNextButton);
    EXPECT_EQ (shown(), "Alpha");
    // The second press reaches Beta, fails, and leaves both the shown name and the loaded sound at
    // Alpha.
    press (*bar->mNextButton);
    EXPECT_EQ (shown(), "Alpha") << "the unreadable file keeps the sound";
    writeSnapshot (renderComponent (plugin.editor()), "presetbar-next-onto-broken-card");
    ASSERT_TRUE (dismissCard ("Beta.xml"));
    // After the card is dismissed, a press in the same direction goes on to Gamma instead of
    // trying Beta again.
    press (*bar->mNextButton);
    EXPECT_EQ (shown(), "Gamma") << "next goes on past it";
    const auto pastNext = renderComponent (plugin.editor());
    writeSnapshot (pastNext, "presetbar-next-past-broken");
    EXPECT_EQ (node[QXVSubPresetActions::SUB_PRESET_NAME].toString(), "Gamma");

    // Backwards from Gamma the first press hits Beta: the card shows and Gamma stays loaded.
    press (*bar->mPreviousButton);
    EXPECT_EQ (shown(), "Gamma");
    ASSERT_TRUE (dismissCard ("Beta.xml"));
    press (*bar->mPreviousButton);
    EXPECT_EQ (shown(), "Alpha") << "previous goes on past it";
    const auto pastPrevious = renderComponent (plugin.editor());
    writeSnapshot (pastPrevious, "presetbar-previous-past-broken");

    // The name button's text is what changed between the two.
    const auto nameArea = plugin.editor().getLocalArea (bar->mPresetNameButton.get(), bar->mPresetNameButton->getLocalBounds());
    // The name area is mapped into editor coordinates; more than 20 pixels there differ beyond a
    // tolerance of 40 between the Gamma and Alpha renders.
    EXPECT_GT (countDifferingPixels (pastNext.getClippedImage (nameArea), pastPrevious.getClippedImage (nameArea), 40), 20);
    // At 650,300 both renders match the first plain one, so neither card nor dim is left after
    // either dismissal.
    for (const auto& [image, name] : { std::pair { &pastNext, "after next" }, std::pair { &pastPrevious, "after previous" } })
        EXPECT_TRUE (pixelNear (*image, 650, 300, plain.getPixelAt (650, 300), 2)) << name << ": no card, no dim";
    folder.deleteRecursively();
}

TEST (EditorWindow, AnUnskippableNotificationOpensWithTheWindow)
{
    Plugin plugin;
    plugin.host.close();
    // Queued while no editor exists, so the new editor has to pick it up when it is built.
    plugin.issues().addActionableIssue (std::make_shared<UnskippableNotice> (&plugin.processor()), true, true);
    ASSERT_TRUE (plugin.host.open());

    auto& mainView = *plugin.editor().getMainView();
    EXPECT_TRUE (plugin.popup().isShowing());
    EXPECT_EQ (mainView.getIndexOfChildComponent (&plugin.popup()), mainView.getNumChildComponents() - 1)
        << "above the effect view added after it";
    // The dim belongs to the popup, so the point 100,200 resolves to the popup and not to the
    // effect view beneath it.
    EXPECT_EQ (mainView.getComponentAt (100, 200), &plugin.popup()) << "clicks on the dim reach nothing beneath";
}

TEST (EditorWindow, ScreenshotGoesToTheDesktopCreatedWhenMissing)
{
    const TemporaryDesktop desktop (false);
    const auto folder = TemporaryDesktop::getResolvedFolder();
    // Removed before the screenshot, so the editor has to create the folder to write the file.
    folder.deleteRecursively();
    // Records the desktop actions the editor requests, checked at the end.
    const DesktopActionsRecorder recorder;
    Plugin plugin;

    // The clock is read around the post because the file name is derived from the time the shot is
    // taken.
    const auto before = juce::Time::getCurrentTime();
    plugin.post ("TAKE_UI_SCREENSHOT");
    const auto after = juce::Time::getCurrentTime();

    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    const auto& file = files.getFirst();
    const auto name = file.getFileName();
    // Named after a second between the post and its return (several, on a slow build).
    bool namedInTime = false;
    // Steps a second at a time from before to a second past after, matching the name against each
    // time and against after itself.
    for (auto t = before; t <= after + juce::RelativeTime::seconds (1.0); t += juce::RelativeTime::seconds (1.0))
        namedInTime = namedInTime || name == QXVEditorScreenshot::getFileName (t) || name == QXVEditorScreenshot::getFileName (after);
    EXPECT_TRUE (namedInTime) << name;
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // The image is 1492x862, twice the 746x431 window, though the editor is open at scale 1.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1492, 862));
    EXPECT_TRUE (pixelNear (image, 700, 400, QXVInterfaceDefines::Colors::MONO_900, 2));
    // Exactly one request is expected: to reveal the written file.
    const std::vector<DesktopActionsRecorder::Request> reveals { { DesktopActionsRecorder::Action::Reveal, file.getFullPathName() } };
    EXPECT_EQ (recorder.getRequests(), reveals);
}

TEST (EditorWindow, OpenGLFollowsItsSetting)
{
    if (! displayHasExtension ("GLX"))
        GTEST_SKIP() << "the display offers no OpenGL";
    // JUCE 7.0.5's OpenGL attachment on X11 never frees the visual list it asks the display for.
    if (ASAN_BUILD)
        GTEST_SKIP() << "the OpenGL attachment leaks inside JUCE and the GL driver";

    Plugin plugin;
    auto& context = plugin.editor().getOpenGLContext();
    EXPECT_EQ (context.getTargetComponent(), nullptr) << "off by default";

    plugin.settings().setSetting (QXVGlobalInfoDefines::ENABLE_OPEN_GL, true);
    plugin.post ("ENABLE_OPEN_GL_CHANGED");
    // Switching the setting on and posting its change attaches the context to the editor straight
    // away.
    EXPECT_EQ (context.getTargetComponent(), &plugin.editor());
    pumpMessages (100); // a few frames drawn through the context
    // Posting again with the setting unchanged leaves it attached to the same editor.
    plugin.post ("ENABLE_OPEN_GL_CHANGED");
    EXPECT_EQ (context.getTargetComponent(), &plugin.editor()) << "attached once";

    // Closed while attached; a new window attaches once it is on the screen.
    plugin.host.close();
    ASSERT_TRUE (plugin.host.open());
    // The reopened editor reads the stored setting and attaches by itself, without another post.
    EXPECT_EQ (plugin.editor().getOpenGLContext().getTargetComponent(), &plugin.editor());

    plugin.settings().setSetting (QXVGlobalInfoDefines::ENABLE_OPEN_GL, false);
    plugin.post ("ENABLE_OPEN_GL_CHANGED");
    EXPECT_EQ (plugin.editor().getOpenGLContext().getTargetComponent(), nullptr);
}

TEST (EditorWindow, TooltipsAppearAfterTheirDelayWhileSwitchedOn)
{
    Plugin plugin;
    auto& editor = plugin.editor();
    auto& tips = editor.getTooltipWindow();
    // The tooltip window is a non-opaque child of the editor, not a separate desktop window.
    EXPECT_EQ (tips.getParentComponent(), &editor);
    EXPECT_FALSE (tips.isOpaque());
    juce::TextButton control ("Shift");
    control.setTooltip ("Shift the input");
    control.setBounds (300, 200, 80, 30);
    // Put into the effect view so the tip is found through the editor's real hierarchy.
    editor.getMainView()->getEffectView()->addAndMakeVisible (control);

    // Tips need the focused window in front.
    editor.setWantsKeyboardFocus (true);
    editor.toFront (true);
    editor.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([] { return juce::Process::isForegroundProcess(); }, 3000));

    const auto setSwitch = [&plugin] (bool on)
    {
        plugin.settings().setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, on);
        plugin.post ("TOOLTIP_STATE_CHANGED");
    };
    // The tooltip window follows the display's real pointer.
    const auto hover = [&control] (int dx)
    {
        const auto centre = control.getScreenBounds().getCentre();
        return warpPointerTo (centre.x + dx, centre.y);
    };

    setSwitch (false);
    ASSERT_TRUE (hover (0));
    EXPECT_FALSE (waitUntil ([&tips] { return tips.isVisible(); }, 1500)) << "switched off: no tip";
    // With the switch off, getTipFor gives an empty string even for a control that has a tooltip.
    EXPECT_EQ (tips.getTipFor (control), "");

    setSwitch (true);
    EXPECT_EQ (tips.getTipFor (control), "Shift the input");
    // One pixel off centre, still on the control; the timer starts once the pointer is there.
    ASSERT_TRUE (hover (1));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (waitUntil ([&tips] { return tips.isVisible(); }, 500)) << "not before the delay";
    ASSERT_TRUE (waitUntil ([&tips] { return tips.isVisible(); }, 2000));
    // Hidden for the first 500 and shown within 2000, and at least 700 ms pass between the hover
    // and the tip.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 700.0);

    // Away from the control the tip goes; back on it with a button held, none comes.
    ASSERT_TRUE (hover (200));
    ASSERT_TRUE (waitUntil ([&tips] { return ! tips.isVisible(); }, 2000));
    pumpMessages (600);
    // With a mouse button held on the control, the pointer coming back onto it brings no tip.
    plugin.host.mouse().press (control, { 30.0f, 15.0f });
    ASSERT_TRUE (hover (-10));
    EXPECT_FALSE (waitUntil ([&tips] { return tips.isVisible(); }, 1500)) << "no tip while a button is down";
    plugin.host.mouse().release (control, { 30.0f, 15.0f });
    editor.getMainView()->getEffectView()->removeChildComponent (&control);
}

// A bright patch on the effect view, so the popup's dim shows in the pictures.
class Patch : public juce::Component
{
public:
    // Pixels inside the patch show the dim's colour exactly when the popup covers it.
    void paint (juce::Graphics& g) override { g.fillAll (QXVInterfaceDefines::Colors::MONO_000); }
};

TEST (EditorWindow, ShellSnapshots)
{
    using namespace QXVInterfaceDefines::Colors;
    Plugin plugin;
    Patch patch;
    patch.setBounds (20, 20, 100, 60);
    plugin.editor().getMainView()->getEffectView()->addAndMakeVisible (patch);
    // The expected colour inside the patch under the popup: MONO_000 with MONO_900 at alpha 0x80
    // over it.
    const auto dimmed = MONO_000.overlaidWith (MONO_900.withAlpha ((juce::uint8) 0x80));

    const auto plain = renderComponent (plugin.editor());
    writeSnapshot (plain, "editor-shell-100");
    ASSERT_EQ (plain.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    // 60,50 lies inside the patch, which spans 20..120 by 20..80.
    EXPECT_TRUE (pixelNear (plain, 60, 50, MONO_000, 1));

    // The unskippable notice opens the popup by itself, and the popup stays up through the rescale
    // below.
    plugin.issues().addActionableIssue (std::make_shared<UnskippableNotice> (&plugin.processor()), true, true);
    pumpMessages (10);
    ASSERT_TRUE (plugin.popup().isShowing());
    const auto withPopup = renderComponent (plugin.editor());
    EXPECT_TRUE (pixelNear (withPopup, 60, 50, dimmed, 2));
    const auto viewBeneath = plain.getPixelAt (650, 300).overlaidWith (MONO_900.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (pixelNear (withPopup, 650, 300, viewBeneath, 2)) << "the dim over the effect view, beside the card";

    plugin.settings().setSetting (SCALE, 2.0);
    plugin.post ("EDITOR_SCALE_FACTOR_CHANGED");
    // At 2.0 the editor is 1492x862, and the patch, scaled by the main view's transform, covers
    // 40..240 by 40..160.
    ASSERT_EQ (plugin.size(), Size (1492, 862));
    const auto doubled = renderComponent (plugin.editor());
    writeSnapshot (doubled, "editor-shell-200");
    EXPECT_TRUE (pixelNear (doubled, 120, 100, dimmed, 2)) << "the patch drawn at twice its size";
    // 236,156 lies just inside the scaled patch's far corner; 244,164 lies just outside, where the
    // colour must be more than 40 away from the dim.
    EXPECT_TRUE (pixelNear (doubled, 236, 156, dimmed, 2));
    EXPECT_TRUE (pixelDiffers (doubled, 244, 164, dimmed, 40)) << "and no further";
}
} // namespace
