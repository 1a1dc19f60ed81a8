/*
 * Tests a dropdown component: a container holding a combo box that carries the binding, two arrow
 * buttons and a replaceable style object that updateFromDropdownStyle applies. The combo box binds
 * through the same control bases to a node, session or settings property, or to a parameter. It
 * shows its selection through a child label, which the helpers find and read. The tests cover
 * layout and painting at a fixed size, construction defaults, and arrow stepping with wrap-around
 * and skipped items. They also cover index and id modes, parameter mapping, external updates that
 * never write back, lock brackets and menus, and right-click menus. The rest cover submenu ticks,
 * change callbacks, fade order around the node's callback lock, audio stalls under a running audio
 * thread, and a three-style snapshot.
 */
#include "ToolkitTestProcessor.h"
#include "support/AudioThreadRunner.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVDD_DarkPrimary.h"
#include "ui/toolkit/QXVDD_FlatText.h"
#include "ui/toolkit/QXVDD_FlatTextCentered.h"
#include "ui/toolkit/QXVDropdown.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/toolkit/QXVLabel.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
const juce::Identifier shiftMode ("ShiftMode");
const juce::Identifier fmSource ("FMSource");
constexpr int effectNode = 3;
// Parameter index used with mapping model 1, whose range the tests check to be 0 to 3.
constexpr int modShapeIndex = 5;

// Returns the first child label of the combo box, or nullptr if there is none.
QXVLabel* textLabelOf (QXVDropdownBase& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<QXVLabel*> (child))
            return label;
    return nullptr;
}

// A missing label gives a marker string, so the comparison fails visibly instead of dereferencing
// null. The attributed text includes any lock brackets.
juce::String shownText (QXVDropdownBase& box)
{
    auto* label = textLabelOf (box);
    return label != nullptr ? label->buildAttributedText().getText() : juce::String ("<no label>");
}

// Items keep the order given, so an item's index and its id differ whenever the ids are sparse or
// do not start at 1.
void addItems (QXVDropdownBase& box, std::initializer_list<std::pair<const char*, int>> items)
{
    for (const auto& [text, id] : items)
        box.addItem (text, id);
}

// A dropdown on the real plug-in processor.
struct DropdownFixture
{
    ToolkitTestProcessor processor;
    // Declared after the processor it points to, so it is destroyed first.
    std::unique_ptr<QXVDropdown> dropdown = std::make_unique<QXVDropdown> (&processor);
    QXVDropdownBase& box() { return *dropdown->mComboBox; }
    juce::ValueTree& node() { return processor.nodeTree (effectNode); }
    juce::ValueTree& session() { return processor.getSessionInfo()->mSessionTree; }
    QXVSessionInfo& sessionInfo() { return *processor.getSessionInfo(); }

    // The effect view's shift-style dropdown, fading the output around its writes.
    QXVDropdownBase& fadedShiftStyleBox()
    {
        // Ids 1 to 3 sit at indices 0 to 2, and the property is written by index, so "Amplitude"
        // writes 2.
        addItems (box(), { { "Frequency", 1 }, { "Ring", 2 }, { "Amplitude", 3 } });
        box().setNodePropertyID (effectNode, shiftMode);
        box().mFadeOnPropertyChange = true;
        return box();
    }
};

// A style with the base defaults, painting only what every look shares.
class DefaultsStyle : public QXVDD_FlatText
{
};
} // namespace

TEST (Dropdown, GeometryAt100By24WithTheBaseDefaults)
{
    UiTestProcessor processor;
    QXVDropdown dropdown (&processor);
    // A replaced style takes effect only once updateFromDropdownStyle has run. The size is set
    // afterwards so the layout uses the new style.
    dropdown.mDropdownStyle = std::make_unique<DefaultsStyle>();
    dropdown.updateFromDropdownStyle();
    dropdown.setSize (100, 24);

    // At width 100 each arrow is 15 wide and inset 5 from its edge, so the combo box fills 20 to
    // 80.
    EXPECT_EQ (dropdown.mLeftArrowButton->getBounds(), juce::Rectangle<int> (5, 0, 15, 24));
    EXPECT_EQ (dropdown.mRightArrowButton->getBounds(), juce::Rectangle<int> (80, 0, 15, 24));
    EXPECT_EQ (dropdown.mComboBox->getBounds(), juce::Rectangle<int> (20, 0, 60, 24));
    // The outline is inset half a pixel on every side, spanning 0.5 to 99.5 by 0.5 to 23.5.
    EXPECT_EQ (dropdown.mContainerPath.getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 99.0f, 23.0f));
    // A pill: the ends are half circles of radius 12.
    EXPECT_TRUE (dropdown.mContainerPath.contains (12.5f, 1.0f));
    // (3, 3) falls outside the rounded left end, while (1, 12) lies on its widest row.
    EXPECT_FALSE (dropdown.mContainerPath.contains (3.0f, 3.0f));
    EXPECT_TRUE (dropdown.mContainerPath.contains (1.0f, 12.0f));

    const auto& style = *dropdown.mDropdownStyle;
    // Each separator sits 5 inside the arrows' inner edges: 20 + 5 = 25 and 80 - 5 = 75.
    EXPECT_EQ (style.getLeftSeparatorX(), 25.0f);
    EXPECT_EQ (style.getRightSeparatorX (100), 75.0f);
    EXPECT_EQ (style.getCaretCentre (100, 24), juce::Point<int> (64, 12));

    // What is painted: separators from y 4.8 to 19.2 at x 25 and 75, the caret around (64, 12).
    juce::Image image (juce::Image::ARGB, 100, 24, true);
    {
        // The image was made cleared, so any alpha above 0 comes from painting. The Graphics is
        // scoped so drawing is finished before pixels are read.
        juce::Graphics g (image);
        dropdown.paint (g);
    }
    for (const int x : { 25, 75 })
    {
        EXPECT_GT (image.getPixelAt (x, 12).getAlpha(), 0) << x;
        // Rows 12 and 6 lie within the separator span, while rows 3 and 20 lie outside it. Column
        // x + 2 must be clear, so each separator is a thin line.
        EXPECT_GT (image.getPixelAt (x, 6).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 3).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 20).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x + 2, 12).getAlpha(), 0) << x;
    }
    juce::Rectangle<int> caret;
    juce::Colour solid;
    // Scans between the separators, growing a box around every pixel with alpha above 100 and
    // keeping the colour of the last fully opaque one.
    for (int y = 0; y < 24; ++y)
        for (int x = 30; x < 70; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() > 100)
                caret = caret.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : caret.getUnion ({ x, y, 1, 1 });
            if (pixel.getAlpha() == 255)
                solid = pixel;
        }
    EXPECT_NEAR (caret.toFloat().getCentreX(), 64.0f, 1.0f);
    EXPECT_NEAR (caret.toFloat().getCentreY(), 12.0f, 1.0f);
    EXPECT_LE (colourDistance (solid, Colors::MONO_100), 3) << "the caret takes the first arrow colour";

    // Hidden arrows keep their places; the combo box takes their room.
    dropdown.mDropdownStyle->mShowArrows = false;
    // With arrows hidden, the right arrow keeps its bounds, and the combo box spans the text inset
    // of 4 from each side: 4 to 96.
    dropdown.mDropdownStyle->mTextInset = 4;
    dropdown.updateFromDropdownStyle();
    EXPECT_FALSE (dropdown.mLeftArrowButton->isVisible());
    EXPECT_EQ (dropdown.mRightArrowButton->getBounds(), juce::Rectangle<int> (80, 0, 15, 24));
    EXPECT_EQ (dropdown.mComboBox->getBounds(), juce::Rectangle<int> (4, 0, 92, 24));
}

TEST (Dropdown, ConstructionInstallsTheDarkLookAndStylesTheArrows)
{
    UiTestProcessor processor;
    QXVDropdown dropdown (&processor);
    // Construction installs the dark style with its own inset and justification, gives the combo
    // box the dropdown's look-and-feel and turns on its shadow.
    ASSERT_NE (dynamic_cast<QXVDD_DarkPrimary*> (dropdown.mDropdownStyle.get()), nullptr);
    EXPECT_EQ (dropdown.mDropdownStyle->mTextInset, 15);
    EXPECT_EQ (dropdown.mDropdownStyle->mJustification.getFlags(), 33);
    EXPECT_EQ (&dropdown.mComboBox->getLookAndFeel(), dropdown.mLookAndFeel.get());
    EXPECT_NE (textLabelOf (*dropdown.mComboBox), nullptr);
    EXPECT_TRUE (dropdown.getShadow()->isShadowVisible());
    EXPECT_EQ (dropdown.getShadow()->getShadowMode(), 10);

    // Both arrows are flat, non-toggling SVG buttons with the same off and hover colours. They
    // differ only in the icon part that gets recoloured.
    for (auto* arrow : { dropdown.mLeftArrowButton.get(), dropdown.mRightArrowButton.get() })
    {
        EXPECT_EQ (arrow->mStyleValue, QXVButtonStyle::FlatSVG);
        EXPECT_FALSE (arrow->getClickingTogglesState());
        EXPECT_EQ (arrow->mStyle->colours.offColour, Colors::MONO_100);
        EXPECT_EQ (arrow->mStyle->colours.onHoverColour, Colors::PURPS_100);
    }
    EXPECT_EQ (dropdown.mRightArrowButton->mStyle->icon.recolourTarget, 1);
    EXPECT_EQ (dropdown.mLeftArrowButton->mStyle->icon.recolourTarget, 2);

    // The text label takes the strip list and the hover dimming when it is made, not before.
    dropdown.mComboBox->mLabelHoverDimming = true;
    dropdown.mComboBox->mLabelStripList = { " Hz" };
    EXPECT_FALSE (textLabelOf (*dropdown.mComboBox)->mDimOnHover);
    // The fields set above reach the existing label only through this call.
    dropdown.updateFromDropdownStyle();
    EXPECT_TRUE (textLabelOf (*dropdown.mComboBox)->mDimOnHover);
    EXPECT_EQ (textLabelOf (*dropdown.mComboBox)->mStripList, juce::StringArray { " Hz" });
}

namespace
{
struct StepCase
{
    const char* name;
    std::initializer_list<std::pair<const char*, int>> items;
    int selectedId;           // 0: nothing selected
    std::set<int> excluded;
    std::vector<int> disabled;
    int direction;
    int expectedId;           // 0: nothing written
};
} // namespace

TEST (Dropdown, ArrowsWrapAndSkipExcludedAndDisabledItemsByTheirOwnIds)
{
    // Traced examples: with 3 excluded, previous from 1 wraps to 3, skips it and lands on 2. With
    // 2 excluded and 1 disabled, next from 1 finds no choosable item, so nothing is written.
    const StepCase cases[] = {
        { "next on the last wraps to the first", { { "a", 1 }, { "b", 2 }, { "c", 3 } }, 3, {}, {}, +1, 1 },
        { "previous on the first wraps to the last", { { "a", 1 }, { "b", 2 }, { "c", 3 } }, 1, {}, {}, -1, 3 },
        { "next skips an excluded id", { { "a", 1 }, { "b", 2 }, { "c", 3 } }, 1, { 2 }, {}, +1, 3 },
        { "previous skips an excluded id across the wrap", { { "a", 1 }, { "b", 2 }, { "c", 3 } }, 1, { 3 }, {}, -1, 2 },
        { "a disabled item is skipped", { { "a", 1 }, { "b", 2 }, { "c", 3 } }, 2, {}, { 3 }, +1, 1 },
        { "nothing selected: next gives the first", { { "a", 1 }, { "b", 2 } }, 0, {}, {}, +1, 1 },
        { "nothing selected: previous gives the last", { { "a", 1 }, { "b", 2 } }, 0, {}, {}, -1, 2 },
        { "sparse ids step", { { "a", 5 }, { "b", 7 }, { "c", 12 } }, 7, {}, {}, +1, 12 },
        { "sparse ids wrap back", { { "a", 5 }, { "b", 7 }, { "c", 12 } }, 5, {}, {}, -1, 12 },
        { "ids far from 1 wrap", { { "a", 40 }, { "b", 41 } }, 41, {}, {}, +1, 40 },
        { "every item disabled: nothing happens", { { "a", 1 }, { "b", 2 } }, 1, { 2 }, { 1 }, +1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DropdownFixture f;
        auto& box = f.box();
        addItems (box, c.items);
        // Id mode makes the written value the item's id, so the expected ids can be compared with
        // the stored property directly.
        box.mUseItemIds = true;
        box.setNodePropertyID (box.mSessionNodeID, "DROPDOWN_UNDER_TEST");
        // The property is removed after binding, so its presence after the step shows that a write
        // happened.
        f.session().removeProperty ("DROPDOWN_UNDER_TEST", nullptr);
        // Set without notification so the starting selection writes nothing itself. The exclusions
        // and disabled items are applied only after it.
        box.setSelectedId (c.selectedId, juce::dontSendNotification);
        box.mExcludedIds = c.excluded;
        for (auto id : c.disabled)
            box.setItemEnabled (id, false);

        // The step goes through the container, as an arrow click does. Pumping lets any queued
        // update arrive before the checks.
        f.dropdown->stepSelection (c.direction);
        pumpMessages (20);

        if (c.expectedId == 0)
        {
            EXPECT_FALSE (f.session().hasProperty ("DROPDOWN_UNDER_TEST"));
            EXPECT_EQ (box.getSelectedId(), c.selectedId);
        }
        else
        {
            EXPECT_EQ (box.getSelectedId(), c.expectedId);
            EXPECT_EQ ((int) f.session().getProperty ("DROPDOWN_UNDER_TEST"), c.expectedId) << "the arrow's choice is written";
        }
        // Exclusion affects only the arrows, so those items stay enabled; disabled items stay
        // disabled.
        for (auto id : c.excluded)
            EXPECT_TRUE (box.isItemEnabled (id)) << "an excluded id is enabled again: it stays choosable in the list";
        for (auto id : c.disabled)
            EXPECT_FALSE (box.isItemEnabled (id));
    }
}

TEST (Dropdown, ArrowClicksStepThroughTheWindow)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "Sine", 1 }, { "Noise", 2 }, { "Input", 3 } });
    // Bound in index mode to a node property that is still absent, so it reads 0, the first item.
    box.setNodePropertyID (effectNode, fmSource);
    f.dropdown->setSize (160, 24);
    TestWindow window (*f.dropdown, 160, 24);
    juce::StringArray presses;
    // Sorts each reported press by where it started: the container itself, the combo box or one of
    // its children, or anything else.
    f.dropdown->mOnMouseDown = [&] (const juce::MouseEvent& e)
    {
        const auto* origin = e.originalComponent;
        presses.add (origin == f.dropdown.get() ? "container" : (origin == &box || box.isParentOf (origin)) ? "box" : "other");
    };

    EXPECT_EQ ((int) f.node().getProperty (fmSource), 0);
    // The right arrow steps from index 0 to 1. Two left clicks then go 1 to 0 and wrap to 2.
    window.click (*f.dropdown->mRightArrowButton, { 7.0f, 12.0f });
    pumpMessages (20);
    EXPECT_EQ ((int) f.node().getProperty (fmSource), 1);
    window.click (*f.dropdown->mLeftArrowButton, { 7.0f, 12.0f });
    window.click (*f.dropdown->mLeftArrowButton, { 7.0f, 12.0f });
    pumpMessages (20);
    EXPECT_EQ ((int) f.node().getProperty (fmSource), 2);
    EXPECT_TRUE (presses.isEmpty()) << "presses on the arrows are not reported";

    // Presses elsewhere are reported once each, every one of them, from the container and from
    // nested children.
    window.click (*f.dropdown, { 2.0f, 12.0f });
    window.click (*f.dropdown, { 2.0f, 12.0f });
    window.click (*f.dropdown, { 2.0f, 12.0f });
    window.click (box, { 10.0f, 12.0f });
    pumpMessages (20);
    EXPECT_EQ (presses, (juce::StringArray { "container", "container", "container", "box" }));
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (Dropdown, PropertyValueSelectsByIndexOrById)
{
    DropdownFixture f;
    auto& box = f.box();
    // Ids 10, 2 and 30 make index and id disagree: the value 2 means "thirty" by index but "two"
    // by id.
    addItems (box, { { "ten", 10 }, { "two", 2 }, { "thirty", 30 } });

    f.node().setProperty (fmSource, 2, nullptr);
    box.setNodePropertyID (effectNode, fmSource);
    EXPECT_EQ (box.getSelectedId(), 30) << "index mode: value 2 is the third item";
    EXPECT_EQ (shownText (box), "thirty");

    box.mUseItemIds = true;
    // The hook is called directly so the current value is read again under id mode.
    box.updateFromValueTree (fmSource);
    EXPECT_EQ (box.getSelectedId(), 2) << "id mode: value 2 is the item with id 2";

    // No item has id 7, so nothing is selected and the label is empty.
    f.node().setProperty (fmSource, 7, nullptr);
    EXPECT_EQ (box.getSelectedId(), 0) << "a value without an item selects nothing";
    EXPECT_EQ (shownText (box), "");

    box.mUseItemIds = false;
    // In index mode a removed property reads as 0, which selects index 0 with id 10.
    f.node().removeProperty (fmSource, nullptr);
    EXPECT_EQ (box.getSelectedId(), 10) << "a missing property reads as 0: the first item";
}

TEST (Dropdown, MappedParameterValueSelectsItsItemAndAChoiceWritesTheNormalisedValue)
{
    DropdownFixture f;
    auto& box = f.box();
    auto& parameter = f.processor.parameter (modShapeIndex);
    parameter.setCurrentMappingSkipModel (1); // the four LFO shapes, 0 to 3
    addItems (box, { { "Sine", 1 }, { "Triangle", 2 }, { "Ramp", 3 }, { "Square", 4 } });
    box.connectToParameter (modShapeIndex);

    const auto& range = parameter.getCurrentMapping().range;
    ASSERT_EQ (range.start, 0.0);
    ASSERT_EQ (range.end, 3.0);

    // The mapped value 1.6 over 0 to 3 is normalised to about 0.533. The box selects the index
    // nearest the mapped value that comes back, which the check puts between 1.5 and 2.5.
    parameter.setValue ((float) range.convertTo0to1 (1.6));
    // Parameter changes reach the box through the message loop, hence the pump.
    pumpMessages (5);
    EXPECT_NEAR (parameter.getMappedValue(), 2.0f, 0.5f);
    EXPECT_EQ (box.getSelectedItemIndex(), juce::roundToInt (parameter.getMappedValue()));

    // The user's choice: the second item writes 1, normalised 1/3 over the range 0 to 3.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_NEAR (parameter.getValue(), 1.0f / 3.0f, 1.0e-6f);
    EXPECT_EQ (parameter.getMappedValue(), 1.0f);
    // The last index, 3, is the top of the range, so the normalised value is 1.
    box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_NEAR (parameter.getValue(), 1.0f, 1.0e-6f);
}

TEST (Dropdown, ExternalUpdatesNeverWriteBack)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "a", 1 }, { "b", 2 }, { "c", 3 } });
    // This flag is set on the box, while the bound property's fade flag stays off. An empty log
    // therefore shows that no write happened at all.
    box.mFadeOnChange = true;
    box.setNodePropertyID (effectNode, fmSource);
    // Cleared after binding so only entries from the external changes below are counted.
    f.processor.log.clear();

    f.node().setProperty (fmSource, 2, nullptr);
    auto& parameter = f.processor.parameter (modShapeIndex);
    parameter.setCurrentMappingSkipModel (1);
    box.connectToParameter (modShapeIndex);
    parameter.setValue (1.0f);
    pumpMessages (20);

    EXPECT_TRUE (f.processor.log.isEmpty()) << f.processor.log.joinIntoString (", ");
    EXPECT_EQ ((int) f.node().getProperty (fmSource), 2);

    // The user's choice does write, faded.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    // The user's choice is logged with both fade steps and writes its index, 1.
    EXPECT_EQ (f.processor.log, (juce::StringArray { "wait for fade-out", "fade in" }));
    EXPECT_EQ ((int) f.node().getProperty (fmSource), 1);
}

TEST (Dropdown, LockedValueShowsInBrackets)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "Frequency", 1 }, { "Ring", 2 } });
    box.setNodePropertyID (effectNode, shiftMode);
    EXPECT_EQ (shownText (box), "Frequency");

    // Locking through the session info re-renders the label with brackets. Turning the options
    // menu off drops them again.
    f.sessionInfo().setPropertyLocked (effectNode, shiftMode, true);
    EXPECT_EQ (shownText (box), "[Frequency]");
    box.mShowOptionsMenu = false;
    EXPECT_EQ (shownText (box), "Frequency");

    DropdownFixture g;
    auto& parameterBox = g.box();
    g.processor.parameter (modShapeIndex).setCurrentMappingSkipModel (1);
    addItems (parameterBox, { { "Sine", 1 }, { "Triangle", 2 } });
    parameterBox.connectToParameter (modShapeIndex);
    EXPECT_EQ (shownText (parameterBox), "Sine");
    // For a parameter, the lock is read from a session property named after the parameter's string
    // id.
    g.session().setProperty ("PARAM_LOCK_" + QXVParameters::StringID[modShapeIndex], true, nullptr);
    EXPECT_EQ (shownText (parameterBox), "[Sine]");

    // The same label outside a dropdown never shows brackets.
    QXVLabel label (&f.processor);
    label.setText ("Frequency", juce::dontSendNotification);
    EXPECT_EQ (label.buildAttributedText().getText(), "Frequency");
}

TEST (Dropdown, LockMenuTogglesTheSessionLock)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "Frequency", 1 }, { "Ring", 2 } });
    box.setNodePropertyID (effectNode, shiftMode);

    // With the property unlocked, the menu holds one "Lock" item.
    auto menu = box.createLockMenu();
    ASSERT_EQ (menu.getNumItems(), 1);
    juce::PopupMenu::MenuItemIterator first (menu);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().text, "Lock");

    // Result 0, as from a dismissed menu, leaves the lock alone. Each result of 1 toggles it, and
    // the menu's text follows the state.
    box.applyLockMenuResult (0);
    EXPECT_FALSE (f.sessionInfo().isPropertyLocked (effectNode, shiftMode)) << "a dismissed menu changes nothing";
    box.applyLockMenuResult (1);
    EXPECT_TRUE (f.sessionInfo().isPropertyLocked (effectNode, shiftMode));
    const auto unlockMenu = box.createLockMenu();
    juce::PopupMenu::MenuItemIterator again (unlockMenu);
    ASSERT_TRUE (again.next());
    EXPECT_EQ (again.getItem().text, "Unlock");
    box.applyLockMenuResult (1);
    EXPECT_FALSE (f.sessionInfo().isPropertyLocked (effectNode, shiftMode));
}

TEST (Dropdown, RightClickOpensTheLockMenuOnlyWhenOptionsAreOn)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "Frequency", 1 }, { "Ring", 2 } });
    box.setNodePropertyID (effectNode, shiftMode);
    f.dropdown->setSize (160, 24);
    TestWindow window (*f.dropdown, 160, 24);

    // Right-clicking inside the box opens a menu after the pump. dismissAllActiveMenus reports
    // whether any was open, and dismissing leaves the lock off.
    window.click (box, { 30.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the lock menu opened";
    pumpMessages (50);
    EXPECT_FALSE (f.sessionInfo().isPropertyLocked (effectNode, shiftMode));

    // Either switch turned off stops the right-click menu.
    box.mShowOptionsMenu = false;
    window.click (box, { 30.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "options off: nothing opens";

    box.mShowOptionsMenu = true;
    box.mShowLockMenu = false;
    window.click (box, { 30.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "lock menu off: nothing opens";

    // A plain press opens the list.
    window.click (box, { 30.0f, 12.0f });
    pumpMessages (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (20);
}

TEST (Dropdown, RightClickOnAParameterBoxOpensTheParameterMenu)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "Sine", 1 }, { "Triangle", 2 }, { "Square", 3 } });
    f.dropdown->setSize (160, 24);
    TestWindow window (*f.dropdown, 160, 24);

    // This box has no node property or parameter, so a right click opens nothing until a parameter
    // is bound.
    window.click (box, { 30.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "unbound: nothing opens";

    box.connectToParameter (modShapeIndex);
    window.click (box, { 30.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the parameter's reset and lock menu opened";
    pumpMessages (20);
}

TEST (Dropdown, ListTicksTheSubMenuHoldingTheSelection)
{
    DropdownFixture f;
    auto& box = f.box();
    juce::PopupMenu oscillators, signals;
    oscillators.addItem (1, "Sine");
    oscillators.addItem (2, "Even");
    signals.addItem (3, "Input");
    box.getRootMenu()->addSubMenu ("Oscillators", oscillators);
    box.getRootMenu()->addSubMenu ("Signals", signals);
    // Id 3 lives in the second submenu, so showing the list must tick "Signals" and leave
    // "Oscillators" unticked.
    box.setSelectedId (3, juce::dontSendNotification);
    f.dropdown->setSize (160, 24);
    TestWindow window (*f.dropdown, 160, 24);

    box.showPopup();
    // Only the root entries are visited, giving one tick flag per submenu.
    juce::PopupMenu::MenuItemIterator entries (*box.getRootMenu());
    std::vector<bool> ticks;
    while (entries.next())
        ticks.push_back (entries.getItem().isTicked);
    EXPECT_EQ (ticks, (std::vector<bool> { false, true }));
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (20);
}

TEST (Dropdown, SessionAndSettingsBoundWritesRunTheCallbackWithoutANode)
{
    DropdownFixture f;
    auto& box = f.box();
    addItems (box, { { "a", 1 }, { "b", 2 } });
    int calls = 0;
    // The callback runs after a session-bound write and after a settings-bound write, so the
    // shared counter goes 1 then 2.
    box.mOnPropertyChange = [&calls] { ++calls; };
    box.setNodePropertyID (box.mSessionNodeID, "DROPDOWN_UNDER_TEST");
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.session().getProperty ("DROPDOWN_UNDER_TEST"), 1);
    EXPECT_EQ (calls, 1);

    // A second dropdown on the same processor, bound to the global settings tree instead.
    QXVDropdown settingsDropdown (&f.processor);
    auto& settingsBox = *settingsDropdown.mComboBox;
    addItems (settingsBox, { { "a", 1 }, { "b", 2 } });
    settingsBox.mOnPropertyChange = [&calls] { ++calls; };
    settingsBox.setNodePropertyID (settingsBox.mGlobalNodeID, "DROPDOWN_UNDER_TEST");
    settingsBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.processor.getGlobalInfo()->getGlobalValueTree().getProperty ("DROPDOWN_UNDER_TEST"), 1);
    EXPECT_EQ (calls, 2);
}

TEST (Dropdown, FadedNodeWriteWaitsBeforeTheLockAndFadesInAfterIt)
{
    DropdownFixture f;
    auto& box = f.fadedShiftStyleBox();
    auto* node = f.processor.getAudioGraphManagerInterface()->getNodeProcessor (effectNode);
    ASSERT_NE (node, nullptr);

    // Whether another thread could take the node's lock right now.
    const auto lockIsFree = [node]
    {
        bool free = false;
        std::thread other ([&] {
            free = node->getCallbackLock().tryEnter();
            if (free)
                node->getCallbackLock().exit();
        });
        other.join();
        return free;
    };

    // Records the stored value and the lock state at the moment the callback runs.
    box.mOnPropertyChange = [&]
    {
        f.processor.log.add (juce::String ("callback, value ") + f.node().getProperty (shiftMode).toString()
                             + (lockIsFree() ? ", unlocked" : ", locked"));
    };
    f.processor.log.clear();
    box.setSelectedItemIndex (2, juce::sendNotificationSync);

    // Index 2 writes 2. The callback sees that value while the lock is held, between the wait for
    // fade-out and the fade in, and the lock is free again afterwards.
    EXPECT_EQ (f.processor.log, (juce::StringArray { "wait for fade-out", "callback, value 2, locked", "fade in" }));
    EXPECT_TRUE (lockIsFree());
}

TEST (Dropdown, ChoiceOnANodePropertyWhileAudioRunsStallsNoLongerThanTheFade)
{
    DropdownFixture f;
    auto& box = f.fadedShiftStyleBox();
    int calls = 0;
    box.mOnPropertyChange = [&calls] { ++calls; };

    // Runs the processor's blocks on its own thread. The warm-up blocks plus 8 more run before any
    // choice is made.
    AudioThreadRunner audio (f.processor.processor());
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 8));

    for (int choice : { 1, 2, 0, 1 })
    {
        // Each choice must be stored by the time 4 more blocks have run, and the callback runs
        // once per choice.
        box.setSelectedItemIndex (choice, juce::sendNotificationSync);
        ASSERT_TRUE (audio.waitForBlocks (4));
        EXPECT_EQ ((int) f.node().getProperty (shiftMode), choice);
    }
    EXPECT_EQ (calls, 4);

    // The output fade lasts 40 ms; the audio thread never waits on the message thread that long. A
    // wait would stretch a block at each of the four changes: the fourth longest block stays under
    // the fade, so one block a busy machine held up does not fail the test, and the longest under
    // ten fades.
    ::testing::Test::RecordProperty ("longestBlockMicroseconds", (int) (audio.getLongestBlockMilliseconds() * 1000.0));
    EXPECT_LT (audio.getLongestBlockMilliseconds (3), 40.0) << "longest " << audio.getLongestBlockMilliseconds() << " ms";
    EXPECT_LT (audio.getLongestBlockMilliseconds(), 400.0);
    // The run must also keep the output finite and allocate nothing.
    EXPECT_TRUE (audio.isOutputFinite());
    EXPECT_EQ (audio.getAllocations(), 0);
}

TEST (Dropdown, ThreeStylesSnapshot)
{
    UiTestProcessor processor;
    juce::Component board;
    board.setSize (460, 60);

    std::vector<std::unique_ptr<QXVDropdown>> dropdowns;
    // Each dropdown takes its style and applies it, then shows one selected item. It is placed 140
    // by 24 at the given x and y 18, and kept alive in the vector.
    const auto make = [&] (std::unique_ptr<QXVDropdownStyleBase> style, const char* text, int x)
    {
        auto dropdown = std::make_unique<QXVDropdown> (&processor);
        dropdown->mDropdownStyle = std::move (style);
        dropdown->updateFromDropdownStyle();
        dropdown->mComboBox->addItem (text, 1);
        dropdown->mComboBox->setSelectedId (1, juce::dontSendNotification);
        dropdown->setBounds (x, 18, 140, 24);
        board.addAndMakeVisible (*dropdown);
        dropdowns.push_back (std::move (dropdown));
    };

    // As the effect view sets them up: shift style, frequency mapping, FM source.
    auto flat = std::make_unique<QXVDD_FlatText>();
    flat->mShowArrows = false;
    flat->mShowCaret = false;
    flat->mShowSeparators = false;
    flat->mShowShadow = false;
    make (std::move (flat), "Frequency", 10);

    auto dark = std::make_unique<QXVDD_DarkPrimary>();
    dark->mShowCaret = false;
    make (std::move (dark), "Hz", 160);

    auto centred = std::make_unique<QXVDD_FlatTextCentered>();
    centred->mArrowColours[2] = Colors::PURPS_200;
    centred->mArrowColours[3] = Colors::PURPS_100;
    centred->mInset = 8;
    centred->mShowCaret = false;
    centred->mShowSeparators = false;
    centred->mShowShadow = false;
    make (std::move (centred), "Sine", 310);

    struct Background : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
    } background;
    background.setSize (460, 60);
    // Inserted at index 0 so it is drawn behind the three dropdowns.
    board.addAndMakeVisible (background, 0);

    // Rendered at scale 2, so every logical coordinate below is doubled to an image pixel.
    const auto image = renderComponent (board, 2.0f);
    writeSnapshot (image, "dropdowns");

    // The dark pill is lighter than the background; the flat looks leave it as it is.
    EXPECT_TRUE (pixelDiffers (image, 2 * 230, 2 * 22, Colors::MONO_800, 10));
    EXPECT_TRUE (pixelNear (image, 2 * 18, 2 * 22, Colors::MONO_800, 2));
    EXPECT_TRUE (pixelNear (image, 2 * 318, 2 * 30, Colors::MONO_800, 2));
    // Text in each.
    EXPECT_GT (meanBrightness (image, { 2 * 40, 2 * 20, 2 * 80, 2 * 20 }), meanBrightness (image, { 0, 0, 40, 20 }));
    EXPECT_GT (meanBrightness (image, { 2 * 350, 2 * 20, 2 * 60, 2 * 20 }), meanBrightness (image, { 0, 0, 40, 20 }));
}
