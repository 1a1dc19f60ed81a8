/*
 * Tests the parameter options popup menu: which items it lists for a control, and what each choice
 * does to the parameter value and host gestures, the session lock, a parameter label and the
 * modulation matrix state. MenuFixture binds a ProbeControl to the FM amount parameter on a
 * toolkit test processor and offers the lock item by default. Most tests call the static
 * applyChoice with an item ID and a control, with no menu on screen. The last test opens a real
 * menu in a window, picks items through the UI harness, and checks that a choice arriving after
 * its control is destroyed changes nothing.
 */
#include "KnobTestSupport.h"
#include "support/GestureRecorder.h"
#include "toolkit/ToolkitTestProcessor.h"

#include "frame/QXVMessageListener.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVParameterLabel.h"
#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVParameterControlBase.h"
#include "ui/toolkit/QXVParameterOptionsPopupMenu.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace orbitone::test::knobs;

namespace
{
// Index of the parameter every test binds; its string ID is the key the session lock is stored
// under.
constexpr int fmAmount = 11;

// A control component bound to a parameter, as the readout slider and the knob container are.
class ProbeControl : public QXVComponent,
                     public QXVParameterControlBase
{
public:
    explicit ProbeControl (QXVProcessorInterface* processor) : QXVComponent (processor), QXVParameterControlBase (processor) {}
    // Ignores updates: the tests read the parameter itself, not the control.
    void updateFromParameter (float, float) override {}
};

// Lists the top level of a menu in order, writing "-" for each separator so callers can strip
// them; submenus are not entered, since the iterator is not recursive.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    return texts;
}

// Builds a right-button event at a position in the component's own coordinates, with the component
// as both event component and originator, one click, no drag, and zero pressure, orientation,
// rotation and tilt.
juce::MouseEvent rightClickAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
             0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

// Members are built in declaration order, so the processor exists before parameter and control
// take it.
struct MenuFixture
{
    ToolkitTestProcessor processor;
    QXVParameter& parameter = processor.parameter (fmAmount);
    ProbeControl control { &processor };

    MenuFixture()
    {
        control.setSize (80, 60);
        control.connectToParameter (fmAmount);
        control.mShowLockOption = true;
    }
    // Reads the lock back from the session by the parameter's string ID, the same key the lock
    // item writes.
    bool locked() { return processor.getSessionInfo()->isParameterLocked (QXVParameters::StringID[fmAmount]); }
};
} // namespace

TEST (ParameterOptionsMenu, ItemsByCaller)
{
    MenuFixture f;
    struct Case
    {
        bool allowMatrix, lockable, locked;
        juce::StringArray items;
    };
    // The mod-matrix flag is never set in this product, so "View in Mod Matrix" never shows and
    // the separator after it is dropped by JUCE as the first entry.
    const Case cases[] = {
        { true, true, false, { "Reset", "Lock" } },
        { true, true, true, { "Reset", "Unlock" } },
        { false, true, false, { "Reset", "Lock" } },
        { false, false, false, { "Reset" } },
    };
    // One fixture serves all cases, so every case sets both the lock flag and the stored lock
    // itself rather than relying on the previous case.
    for (const auto& c : cases)
    {
        f.control.mShowLockOption = c.lockable;
        // Writes the lock straight into the session tree under "PARAM_LOCK_" plus the string ID,
        // so the menu reads it back and offers Unlock.
        f.processor.getSessionInfo()->getValueTree().setProperty ("PARAM_LOCK_" + QXVParameters::StringID[fmAmount], c.locked, nullptr);
        QXVParameterOptionsPopupMenu menu (&f.control, c.allowMatrix);
        auto items = itemsOf (menu.getMenu());
        // Separators are dropped so only the items and their order are compared.
        items.removeString ("-");
        EXPECT_EQ (items, c.items) << c.allowMatrix << c.lockable << c.locked;
    }
}

TEST (ParameterOptionsMenu, ResetRestoresTheDefaultInsideOneGesture)
{
    MenuFixture f;
    f.parameter.setValue (0.8f);
    // Records the begin, value and end calls the host would receive from this processor.
    GestureRecorder recorder (f.processor.processor());

    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::ResetItem, f.control, f.control);
    EXPECT_FLOAT_EQ (f.parameter.getValue(), f.parameter.getDefaultValue());
    // One gesture for parameter 11 carrying the default to three decimals; a default of 0.5, for
    // example, reads "begin 11, value 11 0.500, end 11".
    EXPECT_EQ (recorder.events.joinIntoString (", "),
               "begin 11, value 11 " + juce::String (f.parameter.getDefaultValue(), 3) + ", end 11");

    // At the default already, the host hears nothing.
    recorder.events.clear();
    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::ResetItem, f.control, f.control);
    EXPECT_FLOAT_EQ (f.parameter.getValue(), f.parameter.getDefaultValue());
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (", ");

    // Unbound controls and dismissed menus change nothing.
    recorder.events.clear();
    f.parameter.setValue (0.8f);
    // Never connected to a parameter, so its reset has nothing to act on.
    ProbeControl unbound (&f.processor);
    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::ResetItem, unbound, unbound);
    // Item ID 0 is what a dismissed JUCE popup menu returns.
    QXVParameterOptionsPopupMenu::applyChoice (0, f.control, f.control);
    EXPECT_FLOAT_EQ (f.parameter.getValue(), 0.8f);
    EXPECT_TRUE (recorder.events.isEmpty());
    // Reset and dismissal never touch the lock.
    EXPECT_FALSE (f.locked());
}

TEST (ParameterOptionsMenu, LockTogglesTheSessionLockAndBracketsTheLabel)
{
    MenuFixture f;
    QXVParameterLabel label (&f.processor);
    label.connectToParameter (fmAmount);
    label.update (QXVParameterLabel::Name, -1, 1.0f);

    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::LockItem, f.control, f.control);
    EXPECT_TRUE (f.locked());
    // The lock is stored as a bool value, not as a number or a string.
    EXPECT_TRUE (f.processor.getSessionInfo()->getValueTree()["PARAM_LOCK_QXVOrbitoneNode_Main_FMAmount"].isBool());
    // A locked parameter's label is shown in brackets.
    EXPECT_EQ (label.getText(), "[Amount]");
    EXPECT_TRUE (itemsOf (QXVParameterOptionsPopupMenu (&f.control, true).getMenu()).contains ("Unlock"));

    // Choosing Lock again toggles the lock off and the brackets go.
    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::LockItem, f.control, f.control);
    EXPECT_FALSE (f.locked());
    EXPECT_EQ (label.getText(), "Amount");
}

TEST (ParameterOptionsMenu, ViewInModMatrixMarksAKnobApartFromItsContainerAndAnyOtherControlWhole)
{
    MenuFixture f;
    // The menu measures bounds relative to an editor, so both controls are placed inside one.
    UiTestEditor editor (&f.processor, 400, 300);
    QXVKnobContainer container (&f.processor);
    container.setTopLeftPosition (200, 100);
    editor.addAndMakeVisible (container);
    // Another parameter than the control's: the matrix ignores a repeated selection.
    constexpr int frequency = 8;
    container.connectToParameter (frequency);
    f.control.setTopLeftPosition (20, 30);
    editor.addAndMakeVisible (f.control);

    int opened = 0;
    QXVMessageListener listener (&f.processor);
    // Counts OPEN_MOD_MATRIX messages; each View in Mod Matrix choice should send one, giving 2 at
    // the end.
    listener.onMessage = [&opened] (const QXVMessage*) { ++opened; };
    listener.listenToMessage ("OPEN_MOD_MATRIX");
    const auto& matrix = *f.processor.getModulationManager()->getModulationMatrixState();

    // A control that is no knob container is marked whole: its bounds in the editor, twice.
    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::ViewInModMatrixItem, f.control, f.control);
    const auto controlArea = f.control.getBoundsRelativeToEditor();
    ASSERT_FALSE (controlArea.isEmpty());
    EXPECT_EQ (matrix.getSelectedParameter(), fmAmount);
    EXPECT_EQ (matrix.getSelectedBounds(), controlArea);
    EXPECT_EQ (matrix.getParameterAnchor(), controlArea);

    // A knob container marks its own area, with its knob, inside it, as the anchor.
    QXVParameterOptionsPopupMenu::applyChoice (QXVParameterOptionsPopupMenu::ViewInModMatrixItem, container, container);
    const auto containerArea = container.getBoundsRelativeToEditor();
    EXPECT_EQ (matrix.getSelectedParameter(), frequency);
    EXPECT_TRUE (matrix.getSelectedBounds().intersects (containerArea)) << matrix.getSelectedBounds().toString();
    // The anchor is the knob inside the container, so it differs from the container's selected
    // area.
    EXPECT_NE (matrix.getParameterAnchor(), matrix.getSelectedBounds());
    EXPECT_TRUE (containerArea.contains (matrix.getParameterAnchor().getCentre())) << matrix.getParameterAnchor().toString();
    EXPECT_EQ (opened, 2);
}

TEST (ParameterOptionsMenu, ShownMenuChoosesAsyncAndIgnoresAControlThatIsGone)
{
    MenuFixture f;
    auto control = std::make_unique<ProbeControl> (&f.processor);
    control->setSize (80, 60);
    control->connectToParameter (fmAmount);
    control->mShowLockOption = true;
    juce::Component parent;
    parent.setSize (200, 120);
    parent.addAndMakeVisible (*control);
    // A window on screen is needed for a real popup menu to open.
    TestWindow window (parent, 200, 120);

    QXVParameterOptionsPopupMenu (control.get(), true).showAt (control.get(), rightClickAt (*control, { 20.0f, 20.0f }));
    // The menu opens asynchronously, so the test polls for it for up to two seconds.
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    EXPECT_EQ (openMenuItems(), juce::StringArray ({ "Reset", "Lock" }));
    ASSERT_TRUE (chooseOpenMenuItem ("Lock"));
    EXPECT_TRUE (f.locked());
    EXPECT_EQ (control->getNumChildComponents(), 0) << "the anchor leaves with the menu";

    // Moved off the default so that a reset, had it run, would show.
    f.parameter.setValue (0.8f);
    QXVParameterOptionsPopupMenu (control.get(), true).showAt (control.get(), rightClickAt (*control, { 20.0f, 20.0f }));
    ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 2000));
    // Destroys the control while its menu is still open.
    control.reset();
    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    EXPECT_FLOAT_EQ (f.parameter.getValue(), 0.8f) << "a choice arriving after its control is gone does nothing";
    // Closes anything left open so later tests start with no menu on screen.
    dismissMenus();
}
