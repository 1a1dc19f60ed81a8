/*
 * Tests the two control bases through a probe control that turns every overridden hook call into a
 * string in a shared record, so each scenario's outcome is the ordered list of calls. Each table
 * case builds a fresh fixture of processor, record and control, runs its scenario and compares the
 * joined record with the expected calls. Parameter binding is driven through connectToParameter
 * and the notification methods. Node, session or settings binding is driven through
 * setNodePropertyID, the property getter and setter and disconnectFromNodes. A last test checks
 * that a faded write logs the fade pair even when the value does not change.
 */
#include "ToolkitTestProcessor.h"
#include "support/TestEnvironment.h"

using namespace orbitone::test;

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "ui/toolkit/QXVParameterControlBase.h"
#include "ui/toolkit/QXVValueTreeControlBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A control on both bases that writes every hook call into a record it does not own, so calls
// after its destruction would show.
class ProbeControl : public QXVParameterControlBase,
                     public QXVValueTreeControlBase
{
public:
    // Both bases get the same processor, and the record is held by reference so the fixture's
    // array stays readable after the control itself is destroyed.
    ProbeControl (QXVProcessorInterface* processor, juce::StringArray& record)
        : QXVParameterControlBase (processor), QXVValueTreeControlBase (processor), mRecord (record)
    {
    }

    // Formatted to two decimals, so a value of 0.5 reads "parameter 0.50"; the expected strings
    // below depend on this format.
    void updateFromParameter (float normalisedValue, float) override { mRecord.add ("parameter " + juce::String (normalisedValue, 2)); }
    void connectedParameterChanged() override { mRecord.add ("connected"); }
    void updateParameterMapping() override { mRecord.add ("mapping"); }
    void updateDisplayedModulators() override { mRecord.add ("modulators"); }
    void updateLockedParameterDisplay() override { mRecord.add ("lock"); }
    // A null identifier gives "tree " with a trailing space, which the null-identifier case
    // expects.
    void updateFromValueTree (const juce::Identifier& property) override { mRecord.add ("tree " + property.toString()); }

private:
    juce::StringArray& mRecord;
};

const juce::Identifier shiftMode ("ShiftMode");
const juce::Identifier midSide ("MidSideActive");
// Node index 3 has a tree in the processor, unlike index 9 used in one case below.
constexpr int effectNode = 3;

// Members are declared in this order so the control's initialiser finds the processor and record
// already built, and the control is destroyed before either of them.
struct Fixture
{
    ToolkitTestProcessor processor;
    juce::StringArray calls;
    std::unique_ptr<ProbeControl> control = std::make_unique<ProbeControl> (&processor, calls);
    juce::ValueTree& node() { return processor.nodeTree (effectNode); }
    juce::ValueTree& session() { return processor.getSessionInfo()->mSessionTree; }
    juce::ValueTree& settings() { return processor.getGlobalInfo()->getGlobalValueTree(); }
};

// One table row: a name shown by SCOPED_TRACE, the steps to run and the hook calls they must
// produce, in order.
struct BindingCase
{
    const char* name;
    std::function<void (Fixture&)> scenario;
    juce::StringArray expectedCalls;
};
} // namespace

TEST (ControlBases, BindingCases)
{
    const auto& ids = QXVParameters::StringID;
    const BindingCase cases[] = {
        { "binding shows the value at once",
          [] (Fixture& f) { f.control->connectToParameter (6); },
          { "connected", "parameter 0.00" } },
        { "another parameter's notification is ignored, the bound one reaches exactly its hook",
          [&] (Fixture& f) {
              // Binding records its own calls, so the record is cleared to compare only the
              // notifications.
              f.control->connectToParameter (2);
              f.calls.clear();
              // Id 3 comes first and must add nothing; id 2 is the bound one and adds one mapping,
              // one modulators and one lock entry.
              for (auto* id : { &ids[3], &ids[2] })
              {
                  f.control->parameterMappingChanged (*id);
                  f.control->modulatorConnectionChanged (*id, 1);
                  f.control->lockStateChanged (*id);
              }
          },
          { "mapping", "modulators", "lock" } },
        { "an unbound control ignores every id, the empty one included",
          [&] (Fixture& f) {
              f.control->parameterChanged ({});
              f.control->parameterChanged (ids[0]);
              f.control->lockStateChanged ({});
          },
          {} },
        { "rebinding stops the old parameter and shows the new one",
          [] (Fixture& f) {
              // Binding to 2 shows its current 0.50. After rebinding to 6, setting 2 to 0.7 adds
              // nothing, while setting 6 to 0.25 adds "parameter 0.25".
              f.control->connectToParameter (2);
              f.control->connectToParameter (6);
              f.processor.parameter (2).setValue (0.7f);
              f.processor.parameter (6).setValue (0.25f);
          },
          { "connected", "parameter 0.50", "connected", "parameter 0.00", "parameter 0.25" } },
        { "an index without a parameter leaves the control unbound",
          [] (Fixture& f) {
              f.control->connectToParameter (2);
              // Index 19 has no parameter, so the earlier binding is dropped too: the write to
              // parameter 2 adds no entry, and binding -1 adds none either.
              f.control->connectToParameter (19);
              f.processor.parameter (2).setValue (0.7f);
              EXPECT_FALSE (f.control->mIsConnected);
              EXPECT_EQ (f.control->mParameterIndex, -1);
              f.control->connectToParameter (-1);
          },
          { "connected", "parameter 0.50" } },
        { "an absent property reads as the integer 0",
          [] (Fixture& f) {
              // The binding alone calls the tree hook once with the property name, even though no
              // such property exists.
              f.control->setNodePropertyID (effectNode, "NoSuchProperty");
              const auto value = f.control->getCurrentPropertyValue();
              EXPECT_TRUE (value.isInt());
              EXPECT_EQ ((int) value, 0);
          },
          { "tree NoSuchProperty" } },
        { "a node id without a node reads 0, writes nothing and hears nothing",
          [] (Fixture& f) {
              // The value is stored before binding, so node 3 holds 2. Binding to node 9 reads 0,
              // the write of 1 leaves node 3 at 2, and the later change on node 3 is not heard.
              f.node().setProperty (shiftMode, 2, nullptr);
              f.control->setNodePropertyID (9, shiftMode);
              EXPECT_EQ ((int) f.control->getCurrentPropertyValue(), 0);
              f.control->setCurrentPropertyValue (1);
              EXPECT_EQ ((int) f.node()[shiftMode], 2);
              f.node().setProperty (shiftMode, 0, nullptr);
              f.control->disconnectFromNodes();
          },
          { "tree ShiftMode" } },
        { "a change on a worker thread arrives later on the message thread",
          [] (Fixture& f) {
              f.control->setNodePropertyID (effectNode, shiftMode);
              // After the join the record still holds only the binding call. The change is
              // delivered when messages are pumped, adding the second entry.
              std::thread worker ([&] { f.node().setProperty (shiftMode, 1, nullptr); });
              worker.join();
              EXPECT_EQ (f.calls.size(), 1);
              pumpMessages (20);
          },
          { "tree ShiftMode", "tree ShiftMode" } },
        { "a change on a worker thread followed by destruction calls nothing",
          [] (Fixture& f) {
              f.control->setNodePropertyID (effectNode, shiftMode);
              std::thread worker ([&] { f.node().setProperty (shiftMode, 2, nullptr); });
              worker.join();
              // The control is destroyed while the delivery is still pending, so pumping must add
              // nothing to the record.
              f.control.reset();
              pumpMessages (20);
          },
          { "tree ShiftMode" } },
        { "a second binding keeps the first tree with the new property",
          [] (Fixture& f) {
              // The second call takes the global id but keeps the session tree, so the write lands
              // in the session under SECOND. The record gets both binding calls and the write's
              // notification.
              f.control->setNodePropertyID (f.control->mSessionNodeID, "FIRST");
              f.control->setNodePropertyID (f.control->mGlobalNodeID, "SECOND");
              f.control->setCurrentPropertyValue ("written");
              EXPECT_EQ (f.session()["SECOND"].toString(), "written");
              EXPECT_FALSE (f.settings().hasProperty ("SECOND"));
          },
          { "tree FIRST", "tree SECOND", "tree SECOND" } },
        { "a null identifier hears every property of the tree",
          [] (Fixture& f) {
              // The binding call passes the null identifier, then each changed property reaches
              // the hook under its own name.
              f.control->setNodePropertyID (effectNode, {});
              f.node().setProperty (midSide, true, nullptr);
              f.node().setProperty (shiftMode, 1, nullptr);
          },
          { "tree ", "tree MidSideActive", "tree ShiftMode" } },
        { "writing the value already held notifies nobody",
          [] (Fixture& f) {
              f.control->setNodePropertyID (effectNode, shiftMode);
              // As the faded-write test also shows, writing 0 to the fresh node adds no call. Only
              // the change to 1 does, and the repeated 1 adds nothing.
              f.control->setCurrentPropertyValue (0);
              f.control->setCurrentPropertyValue (1);
              f.control->setCurrentPropertyValue (1);
          },
          { "tree ShiftMode", "tree ShiftMode" } },
        { "after unbinding the tree is not heard",
          [] (Fixture& f) {
              // After disconnecting, the setting written to the global tree is not heard and the
              // property id is null. Only the binding call remains.
              f.control->setNodePropertyID (f.control->mGlobalNodeID, "SETTING_UNDER_TEST");
              f.control->disconnectFromNodes();
              f.settings().setProperty ("SETTING_UNDER_TEST", 1, nullptr);
              EXPECT_TRUE (f.control->mPropertyID.isNull());
          },
          { "tree SETTING_UNDER_TEST" } },
    };

    // Each case gets its own Fixture, so no binding, listener or property carries over to the
    // next. Joining with " | " shows a mismatch as one readable string.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture fixture;
        c.scenario (fixture);
        EXPECT_EQ (fixture.calls.joinIntoString (" | "), c.expectedCalls.joinIntoString (" | "));
    }
}

// Writing 0, which is the value the property already reads as, still logs the wait for fade-out
// and the fade in. Yet only the binding call reaches the hook.
TEST (ControlBases, FadedWriteIsBracketedEvenWhenTheValueStays)
{
    Fixture fixture;
    fixture.control->setNodePropertyID (effectNode, shiftMode);
    fixture.control->mFadeOnPropertyChange = true;
    fixture.control->setCurrentPropertyValue (0);
    EXPECT_EQ (fixture.processor.log.joinIntoString (" | "), "wait for fade-out | fade in");
    EXPECT_EQ (fixture.calls.size(), 1);
}
