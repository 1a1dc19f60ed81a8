/*
 * Tests the modulation depth slider and the assignment dropdown. DepthFixture puts a slider for
 * modulator 0 of parameter 11 on node 3 and marks that destination modulated in the test
 * processor's graph. The tests then drag it, modifier-click it, read its context menu and apply
 * menu choices. The results are read back from the node tree, the modulation manager and a
 * listener that records the connection-removal notices the parameter sends.
 */
#include "KnobTestSupport.h"
#include "ModulationTestProcessor.h"

#include "modulation/QXVModulationManager.h"
#include "ui/controls/QXVModulationAssignmentDropdown.h"
#include "ui/controls/QXVModulationSlider.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace orbitone::test::knobs;

namespace
{
// Parameter index of the modulated destination. The notices below name it as 11.
constexpr int fmAmount = 11;
constexpr int effectNode = 3;

// Flattens only the top level of a menu into strings, with "-" for a separator and " >" after an
// item that opens a submenu. Submenu contents are not listed.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text + (it.getItem().subMenu != nullptr ? " >" : ""));
    return texts;
}

// A depth slider editing the connection of modulator 0 to FMAmount, which the fake graph holds.
struct DepthFixture
{
    ModulationTestProcessor processor;
    QXVModulationManager& modulation = *processor.getModulationManager();
    const QXVParamInfo& info = processor.parameter (fmAmount).getParamInfo();
    juce::Component parent;
    QXVModulationSlider slider { &processor, &parent };

    DepthFixture()
    {
        // Marks modulator 0's destination channel on node 3 as modulated in the test graph before
        // the slider is bound to its property.
        processor.graph.modulated.insert ({ effectNode, channel() });
        parent.setSize (100, 100);
        slider.setBounds (30, 30, 40, 40);
        parent.addAndMakeVisible (slider);
        slider.mParameterIndex = fmAmount;
        slider.mModulatorIndex = 0;
        slider.setNodePropertyID (effectNode, id (QXVParamInfo::ModAmount));
    }
    // Modulator 0's channel is the parameter's modulation channel offset plus 0. Another modulator
    // would add its own index.
    int channel() const { return info.modulationChannelOffset + 0; }
    juce::Identifier id (QXVParamInfo::ModulatorPropertyType type) const { return info.getModIdentifier (type, 0); }
    // Reads the setting straight from node 3's tree, so the checks see what was stored, not what
    // the slider shows.
    juce::var property (QXVParamInfo::ModulatorPropertyType type) { return processor.nodeTree (effectNode)[id (type)]; }
};
// Counts the modulation-connection notices FMAmount sends (a removed connection sends one).
struct ConnectionProbe : QXVParameter::Listener
{
    explicit ConnectionProbe (QXVParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ConnectionProbe() override { parameter.removeListener (this); }
    void parameterChanged (const juce::String&) override {}
    // Records the modulator index of each connection-change notice. Tests compare the whole list,
    // so an extra or repeated notice fails them.
    void modulatorConnectionChanged (const juce::String&, int modulator) override { removed.add (modulator); }
    QXVParameter& parameter;
    juce::Array<int> removed;
};
} // namespace

// In this product a connection's settings share one node-state property per modulator (no
// parameter carries property prefixes), so each case below touches one setting at a time.

TEST (ModulationDepthSlider, DragAddsItsTravelAndClampsAtOne)
{
    // The amount starts at 0.9 and the drag adds its travel, which would reach 1.4. The stored
    // amount is clamped to 1.0, and the slider's own value returns to 0 when the drag ends.
    DepthFixture f;
    f.modulation.setModulationAmount (fmAmount, 0, 0.9f);
    TestWindow window (f.parent, 100, 100);

    window.mouse().drag (f.slider, { 20.0f, 20.0f }, { 20.0f, -80.0f });
    pumpMessages (20);
    EXPECT_EQ ((double) f.property (QXVParamInfo::ModAmount), 1.0) << "0.9 plus the travel is clamped, not 1.4";
    EXPECT_EQ (f.slider.getValue(), 0.0) << "the handle rests at 0 after the drag";
    EXPECT_FALSE (f.slider.mIsDragging);

}

// A Shift+Alt click toggles bipolar on and then off, and never starts a drag. A plain double-click
// zeroes the amount. A Shift double-click leaves it at 0.5. An Alt double-click removes the
// connection, which sends one notice for modulator 0 and leaves the amount at 0.
TEST (ModulationDepthSlider, ModifierClicks)
{
    DepthFixture f;
    ConnectionProbe probe (f.processor.parameter (fmAmount));
    TestWindow window (f.parent, 100, 100);
    const juce::Point<float> centre { 20.0f, 20.0f };
    const auto shiftAlt = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);

    window.click (f.slider, centre, shiftAlt);
    EXPECT_TRUE (f.modulation.isModulationBiPolar (fmAmount, 0));
    EXPECT_FALSE (f.slider.mIsDragging);
    // The wait keeps the next click from joining the previous one as a double-click.
    window.mouse().wait (600);
    window.click (f.slider, centre, shiftAlt);
    EXPECT_FALSE (f.modulation.isModulationBiPolar (fmAmount, 0));

    // A plain double-click zeroes the amount and keeps the connection.
    f.modulation.setModulationAmount (fmAmount, 0, 0.5f);
    window.mouse().wait (600);
    window.doubleClick (f.slider, centre);
    pumpMessages (20);
    EXPECT_EQ ((double) f.property (QXVParamInfo::ModAmount), 0.0);
    EXPECT_TRUE (probe.removed.isEmpty());

    // A double-click with Shift does nothing; with Alt alone it removes the connection.
    f.modulation.setModulationAmount (fmAmount, 0, 0.5f);
    window.mouse().wait (600);
    window.mouse().doubleClick (f.slider, centre, juce::ModifierKeys::shiftModifier);
    pumpMessages (20);
    EXPECT_FLOAT_EQ (f.modulation.getModulationAmount (fmAmount, 0), 0.5f);
    EXPECT_TRUE (probe.removed.isEmpty());
    window.mouse().wait (600);
    window.mouse().doubleClick (f.slider, centre, juce::ModifierKeys::altModifier);
    pumpMessages (20);
    EXPECT_EQ (probe.removed, juce::Array<int> ({ 0 }));
    EXPECT_FLOAT_EQ (f.modulation.getModulationAmount (fmAmount, 0), 0.0f);
}

// Row by row: bipolar and bypass set the wording of the first two items. A depth-modulated
// destination replaces the add-depth submenu with a removal item. The remove labels end in ": "
// with nothing after it, because the modulator has no node to name it.
TEST (ModulationDepthSlider, MenuItemsByConnectionState)
{
    DepthFixture f;
    struct Case
    {
        bool bipolar, bypassed, depthModulated;
        juce::StringArray items;
    };
    // The modulator has no node in this graph, so its name is empty.
    const Case cases[] = {
        { false, false, false, { "Set bipolar", "Set bypassed", "-", "Remove: ", "Add depth mod >" } },
        { true, true, false, { "Set unipolar", "Set active", "-", "Remove: ", "Add depth mod >" } },
        { false, false, true, { "Set bipolar", "Set bypassed", "-", "Remove: ", "Remove Depth Mod: " } },
    };
    for (const auto& c : cases)
    {
        f.modulation.setModulationBipolar (fmAmount, 0, c.bipolar);
        f.processor.nodeTree (effectNode).setProperty (f.id (QXVParamInfo::ModBypass), c.bypassed, nullptr);
        // Cleared every pass, so a depth-modulated row cannot carry over into the rows after it.
        f.processor.graph.depthModulated.clear();
        if (c.depthModulated)
            f.processor.graph.depthModulated.insert ({ effectNode, f.channel() });
        EXPECT_EQ (itemsOf (f.slider.buildContextMenu()), c.items) << c.bipolar << c.bypassed << c.depthModulated;
    }
}

TEST (ModulationDepthSlider, MenuChoicesWriteTheConnection)
{
    DepthFixture f;
    struct BypassProbe : QXVModulationManager::Listener
    {
        using Listener::Listener;
        void connectionBypassStateChanged (int p, int m) override { heard.add (juce::String (p) + "/" + juce::String (m)); }
        juce::StringArray heard;
    } probe (&f.processor);

    // Choices are applied without opening the menu. Only the bypass change notifies the listener,
    // which reports parameter 11 and modulator 0 as "11/0". Setting bipolar adds nothing to heard.
    f.slider.applyContextMenuChoice (QXVModulationSlider::SetBipolarItem);
    EXPECT_TRUE (f.modulation.isModulationBiPolar (fmAmount, 0));
    f.slider.applyContextMenuChoice (QXVModulationSlider::SetBypassedItem);
    EXPECT_TRUE (f.modulation.isModulationBypassed (fmAmount, 0));
    EXPECT_EQ (probe.heard, juce::StringArray ("11/0"));
    f.slider.applyContextMenuChoice (QXVModulationSlider::SetActiveItem);
    EXPECT_FALSE (f.modulation.isModulationBypassed (fmAmount, 0));
    // Made just before the remove choice, so only the notice from that removal is counted.
    ConnectionProbe connections (f.processor.parameter (fmAmount));
    f.slider.applyContextMenuChoice (QXVModulationSlider::RemoveItem);
    EXPECT_EQ (connections.removed, juce::Array<int> ({ 0 }));
}

// Without a matrix the dropdown's menu has no items, yet the arrow path exists after sizing.
// Result 0 does not call the view callback, and the view item calls it once.
TEST (ModulationAssignmentDropdown, MenuIsEmptyWithoutTheMatrix)
{
    ModulationTestProcessor processor;
    QXVModulationAssignmentDropdown dropdown (&processor);
    dropdown.setSize (15, 15);
    EXPECT_EQ (dropdown.buildMenu().getNumItems(), 0);
    EXPECT_FALSE (dropdown.mArrowPath.isEmpty());

    int opened = 0;
    dropdown.mOnViewInModMatrix = [&] { ++opened; };
    dropdown.applyMenuResult (0);
    EXPECT_EQ (opened, 0);
    dropdown.applyMenuResult (QXVModulationAssignmentDropdown::viewInModMatrixItem);
    EXPECT_EQ (opened, 1);
}
