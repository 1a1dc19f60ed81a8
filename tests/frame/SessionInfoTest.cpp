/*
 * Tests the session value tree. A new instance holds four properties in a fixed order, including a
 * random 32-digit lowercase hex identifier. Defaults are filled into a restored tree only where it
 * lacks them. The tempo scalar falls back to 1 for damaged or missing values. Parameter locks are
 * stored as PARAM_LOCK_ properties on the root, and property locks in one LOCKED_PROPS_ child per
 * node number. Clearing the new-session flag notifies listeners only when the stored value
 * actually changes.
 */
#include "frame/QXVSessionInfo.h"

#include <gtest/gtest.h>

namespace
{
using namespace QXVSessionInfoDefines;

struct CountingListener : juce::ValueTree::Listener
{
    // Records the name of each changed property, so tests can both count notifications and see
    // which property changed.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { changes.add (property.toString()); }
    juce::StringArray changes;
};

bool isSessionIdentifier (const juce::String& text)
{
    // Checks for exactly 32 characters, every one a lowercase hex digit, so an uppercase digit
    // fails the check.
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}
} // namespace

TEST (SessionInfo, ANewInstanceHoldsExactlyTheFourDefaults)
{
    QXVSessionInfo session (nullptr);
    const auto& tree = session.getValueTree();

    EXPECT_EQ (tree.getType().toString(), "SessionInfo");
    // This is an ASSERT so that the index reads 0 to 3 below never run against a tree with fewer
    // properties.
    ASSERT_EQ (tree.getNumProperties(), 4);
    EXPECT_EQ (tree.getPropertyName (0), GlobalBPMScalar);
    EXPECT_EQ (tree.getPropertyName (1), BROWSER_SORT_TYPE_PROP);
    EXPECT_EQ (tree.getPropertyName (2), IsNewSession);
    EXPECT_EQ (tree.getPropertyName (3), SessionID);
    // Checks the stored type and not only the value, so a 1 stored as an int would fail here.
    EXPECT_TRUE (tree[GlobalBPMScalar].isDouble());
    EXPECT_EQ ((double) tree[GlobalBPMScalar], 1.0);
    EXPECT_EQ ((int) tree[BROWSER_SORT_TYPE_PROP], (int) QXVBrowserSortType::Recent);
    EXPECT_EQ (BROWSER_SORT_TYPE_STRINGS.at (QXVBrowserSortType::Recent), "recent");
    EXPECT_TRUE (tree[IsNewSession].isBool());
    EXPECT_TRUE ((bool) tree[IsNewSession]);
    // The identifier is streamed into the failure message so that a bad one is visible.
    EXPECT_TRUE (isSessionIdentifier (tree[SessionID].toString())) << tree[SessionID].toString();
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_FLOAT_EQ (session.getGlobalBPMScalar(), 1.0f);

    QXVSessionInfo other (nullptr);
    // A second instance gets a different identifier, so each construction generates its own.
    EXPECT_NE (other.getValueTree()[SessionID], tree[SessionID]);
}

TEST (SessionInfo, DefaultsFillOnlyWhatARestoredTreeLacks)
{
    QXVSessionInfo session (nullptr);
    juce::ValueTree restored ("SessionInfo");
    // The values are stored as text, the way an XML restore leaves them.
    restored.setProperty (SessionID, "0123456789abcdef0123456789abcdef", nullptr);
    restored.setProperty (IsNewSession, "0", nullptr);
    restored.setProperty ("PARAM_LOCK_QXVOrbitoneNode_Main_DryWet", "1", nullptr);

    session.getValueTree().copyPropertiesAndChildrenFrom (restored, nullptr);
    // Defaults are applied after the restored properties have been copied in, which is the order
    // the test checks.
    session._setDefaultValues();

    const auto& tree = session.getValueTree();
    EXPECT_EQ (tree[SessionID].toString(), "0123456789abcdef0123456789abcdef");
    // The text "0" reads as false, so the default true did not overwrite it.
    EXPECT_FALSE ((bool) tree[IsNewSession]);
    // The restored tree had no tempo scalar, so the default 1.0 was added.
    EXPECT_EQ ((double) tree[GlobalBPMScalar], 1.0);
    // A lock stored as the text "1" still reads as locked.
    EXPECT_TRUE (session.isParameterLocked ("QXVOrbitoneNode_Main_DryWet"));
}

TEST (SessionInfo, TempoScalarReachesTheAudioThreadCopyAndDamagedValuesReadAsOne)
{
    QXVSessionInfo session (nullptr);
    struct Case
    {
        juce::var stored;
        float expected;
    };
    // Covers a double, numeric text, unparsable text, zero, a negative value and NaN. The last
    // four all read as 1.
    for (const auto& c : { Case { 4.0, 4.0f }, Case { "0.25", 0.25f }, Case { "abc", 1.0f }, Case { 0.0, 1.0f }, Case { -2.0, 1.0f },
                           Case { std::numeric_limits<double>::quiet_NaN(), 1.0f } })
    {
        session.getValueTree().setProperty (GlobalBPMScalar, c.stored, nullptr);
        // Each check runs straight after setProperty with no message pumping, so the value read
        // follows the tree change at once.
        EXPECT_FLOAT_EQ (session.getGlobalBPMScalar(), c.expected) << c.stored.toString();
    }

    // A missing property also reads as 1.
    session.getValueTree().removeProperty (GlobalBPMScalar, nullptr);
    EXPECT_FLOAT_EQ (session.getGlobalBPMScalar(), 1.0f);
}

TEST (SessionInfo, ParameterLocksReadTheSessionKeyWithoutAddingOne)
{
    QXVSessionInfo session (nullptr);
    EXPECT_FALSE (session.isParameterLocked ("QXVOrbitoneNode_Main_Frequency"));
    // Asking about a lock adds no key: the tree still holds only the four defaults.
    EXPECT_EQ (session.getValueTree().getNumProperties(), 4);

    // The key is the parameter id prefixed with PARAM_LOCK_.
    session.getValueTree().setProperty ("PARAM_LOCK_QXVOrbitoneNode_Main_Frequency", true, nullptr);
    EXPECT_TRUE (session.isParameterLocked ("QXVOrbitoneNode_Main_Frequency"));
    EXPECT_FALSE (session.isParameterLocked ("QXVOrbitoneNode_Main_Depth"));
}

TEST (SessionInfo, PropertyLocksLiveInOneChildPerNode)
{
    QXVSessionInfo session (nullptr);
    const juce::Identifier shiftStyle ("ShiftStyle");

    EXPECT_FALSE (session.isPropertyLocked (3, shiftStyle));
    auto child = session.getValueTree().getChildWithName ("LOCKED_PROPS_3");
    ASSERT_TRUE (child.isValid()) << "asking creates the empty child";
    EXPECT_EQ (child.getNumProperties(), 0);

    session.setPropertyLocked (3, shiftStyle, true);
    EXPECT_TRUE (session.isPropertyLocked (3, shiftStyle));
    // Locks are kept per node number, so node 4 is unaffected by the lock on node 3. The query
    // still creates node 4's child.
    EXPECT_FALSE (session.isPropertyLocked (4, shiftStyle));

    session.setPropertyLocked (3, shiftStyle, false);
    EXPECT_FALSE (session.isPropertyLocked (3, shiftStyle));
    // The child handle shares data with the session tree, so it sees the unlock remove the
    // property.
    EXPECT_EQ (child.getNumProperties(), 0);
    // The two children are LOCKED_PROPS_3 and LOCKED_PROPS_4, the second one created by the query
    // about node 4.
    EXPECT_EQ (session.getValueTree().getNumChildren(), 2) << "children stay, even empty";

    // A negative node number is accepted, and the sign appears in the child's name.
    session.setPropertyLocked (-1, shiftStyle, true);
    EXPECT_TRUE (session.getValueTree().getChildWithName ("LOCKED_PROPS_-1").isValid());
    // The new child lands at index 2, after the two children created earlier.
    EXPECT_EQ (session.getValueTree().getChild (2).getType().toString(), "LOCKED_PROPS_-1") << "appended last";
}

TEST (SessionInfo, ClearingTheNewSessionFlagNotifiesOnlyOnAChange)
{
    QXVSessionInfo session (nullptr);
    CountingListener listener;
    session.getValueTree().addListener (&listener);

    session.clearNewSessionFlag();
    // The first clear changes true to false, which gives one notification.
    EXPECT_EQ (listener.changes.size(), 1);
    session.clearNewSessionFlag();
    EXPECT_EQ (listener.changes.size(), 1) << "false already: nobody is told";

    // A restore leaves text behind; the first clear replaces it with the bool and says so.
    session.getValueTree().setProperty (IsNewSession, "0", nullptr);
    listener.changes.clear();
    // The text "0" is replaced by a bool, so listeners hear of the change even though both values
    // read as false.
    session.clearNewSessionFlag();
    EXPECT_EQ (listener.changes, juce::StringArray ({ "IS_NEW_SESSION" }));
    EXPECT_TRUE (session.getValueTree()[IsNewSession].isBool());

    session.getValueTree().removeListener (&listener);
}
