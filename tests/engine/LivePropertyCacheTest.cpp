// The effect node's user properties and the cache the audio thread reads them through.
#include "engine/QXVOrbitoneNode.h"
#include "graph/QXVOrbitoneNodeDefines.h"
#include "processor/OrbitoneAudioProcessor.h"
#include "graph/QXVAudioGraphManager.h"
#include "support/PluginInstances.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using orbitone::test::makeProcessor;
QXVOrbitoneNode& effectNodeOf (OrbitoneAudioProcessor& processor)
{
    // Node 3 of the processor's audio graph is taken as the effect node under test.
    return *dynamic_cast<QXVOrbitoneNode*> (processor.getAudioGraphManager()->getNodeProcessor (3));
}

// The cached values in table order, as ints.
std::vector<int> cachedValues (const QXVOrbitoneNodeInfo::LivePropertyCache& cache)
{
    // The order matches the userProperties table. Each switch is read through bool, so any true
    // value appears as 1.
    return { (int) cache.mShiftMode.get(),         (bool) cache.mMidSideActive.get(),       (int) cache.mFMSource.get(),
             (bool) cache.mLeftInvertActive.get(), (bool) cache.mRightInvertActive.get(),   (bool) cache.mSoftSyncActive.get(),
             (bool) cache.mCrossFeedbackActive.get(), (bool) cache.mModBypassActive.get(), (bool) cache.mStereoRandomizeActive.get(),
             (bool) cache.mInputSendMode.get(),    (int) cache.mOutputLimiterMode.get() };
}

// Eleven names, matching the eleven entries of cachedValues.
const juce::StringArray userProperties { "ShiftMode",      "MidSideActive",         "FMSource",     "LeftInvertActive",
                                         "RightInvertActive", "SoftSyncActive",     "CrossFeedbackActive", "ModBypassActive",
                                         "StereoRandomizeActive", "InputSendMode",  "OutputLimiterMode" };

struct ChangeCounter : juce::ValueTree::Listener
{
    // Each change notification appends the property's name, so repeated changes appear repeatedly,
    // in order.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { changed.add (property.toString()); }
    juce::StringArray changed;
};
} // namespace

TEST (LivePropertyCache, FreshNodeHoldsEveryUserPropertyAtItsDefault)
{
    auto processor = makeProcessor();
    auto& node = effectNodeOf (*processor);
    const auto& state = node.getNodeState();

    for (const auto& name : userProperties)
    {
        ASSERT_TRUE (state.hasProperty (name)) << name;
        // Every user property starts at a value that reads as 0.
        EXPECT_EQ ((int) state[juce::Identifier (name)], 0) << name;
    }
    // Switches are stored as bools and modes as ints.
    EXPECT_TRUE (state["MidSideActive"].isBool());
    EXPECT_TRUE (state["ShiftMode"].isInt());
    EXPECT_EQ (state["SubPresetName"].toString(), "DEFAULT");
    EXPECT_EQ (cachedValues (node.mLivePropertyCache), std::vector<int> (11, 0));
}

TEST (LivePropertyCache, EveryWriteReachesTheCacheBeforeItReturns)
{
    auto processor = makeProcessor();
    auto& node = effectNodeOf (*processor);
    auto& state = node.getNodeState();
    auto& cache = node.mLivePropertyCache;

    struct Case
    {
        const char* property;
        juce::var stored;
        std::function<int()> cached;
        int expected;
    };
    // The cases run in order and build on each other. The string "2" reads as 2, 1.7 truncates to
    // 1 and 5 makes a switch true. FMSource stays at 6 from the first case onward, which the
    // child-tree check below relies on.
    const Case cases[] = {
        { "FMSource", 6, [&] { return (int) cache.mFMSource.get(); }, 6 },
        { "ShiftMode", "2", [&] { return (int) cache.mShiftMode.get(); }, 2 },
        { "ShiftMode", 7, [&] { return (int) cache.mShiftMode.get(); }, 7 },
        { "ShiftMode", 1.7, [&] { return (int) cache.mShiftMode.get(); }, 1 },
        { "MidSideActive", 1, [&] { return (int) (bool) cache.mMidSideActive.get(); }, 1 },
        { "MidSideActive", 0, [&] { return (int) (bool) cache.mMidSideActive.get(); }, 0 },
        { "OutputLimiterMode", 2, [&] { return (int) cache.mOutputLimiterMode.get(); }, 2 },
        { "InputSendMode", true, [&] { return (int) (bool) cache.mInputSendMode.get(); }, 1 },
        { "StereoRandomizeActive", 5, [&] { return (int) (bool) cache.mStereoRandomizeActive.get(); }, 1 },
        { "ModBypassActive", true, [&] { return (int) (bool) cache.mModBypassActive.get(); }, 1 },
        { "CrossFeedbackActive", true, [&] { return (int) (bool) cache.mCrossFeedbackActive.get(); }, 1 },
        { "SoftSyncActive", true, [&] { return (int) (bool) cache.mSoftSyncActive.get(); }, 1 },
        { "LeftInvertActive", true, [&] { return (int) (bool) cache.mLeftInvertActive.get(); }, 1 },
        { "RightInvertActive", true, [&] { return (int) (bool) cache.mRightInvertActive.get(); }, 1 },
    };
    for (const auto& c : cases)
    {
        state.setProperty (c.property, c.stored, nullptr);
        // The cache is read straight after the write on the same thread, so the update must happen
        // inside setProperty.
        EXPECT_EQ (c.cached(), c.expected) << c.property << " = " << c.stored.toString();
    }

    state.removeProperty ("ShiftMode", nullptr);
    // ShiftMode was last set to 1, so reading 0 shows the default was applied, not the old value
    // kept.
    EXPECT_EQ ((int) cache.mShiftMode.get(), 0) << "a removed property falls back to its default";

    auto child = juce::ValueTree ("Child");
    state.appendChild (child, nullptr);
    child.setProperty ("FMSource", 2, nullptr);
    EXPECT_EQ ((int) cache.mFMSource.get(), 6) << "a child tree's property is not the node's";
}

TEST (LivePropertyCache, InitialisingAgainRewritesDefaultsAndNotifiesOnlyChanges)
{
    auto processor = makeProcessor();
    auto& node = effectNodeOf (*processor);
    auto& state = node.getNodeState();

    // One user property is set away from its default, along with two properties that are not user
    // properties.
    state.setProperty ("MidSideActive", true, nullptr);
    state.setProperty ("FrequencyCurrentMapping", 2, nullptr);
    state.setProperty ("Bypassed", true, nullptr);
    ChangeCounter counter;
    state.addListener (&counter);
    node.initUserDefinedProperties();
    state.removeListener (&counter);

    // Only MidSideActive changes when defaults are rewritten, because properties already at their
    // default do not notify.
    EXPECT_EQ (counter.changed, juce::StringArray ("MidSideActive"));
    EXPECT_FALSE ((bool) node.mLivePropertyCache.mMidSideActive.get());
    EXPECT_EQ ((int) state["FrequencyCurrentMapping"], 2) << "mapping properties are not user properties";
    EXPECT_TRUE ((bool) state["Bypassed"]);

    state.setProperty ("ShiftMode", 2, nullptr);
    EXPECT_EQ ((int) node.mLivePropertyCache.mShiftMode.get(), 2) << "the members are bound again";

    // A preset entry lacking a property replaces the whole set: the cache falls back to defaults.
    juce::ValueTree older ("QXVOrbitoneNode_Main");
    older.setProperty ("FMSource", 4, nullptr);
    // The source tree holds only FMSource, so ShiftMode, which was set to 2 above, must go back to
    // 0.
    node.copyValueTree (older, true);
    EXPECT_EQ ((int) node.mLivePropertyCache.mShiftMode.get(), 0);
    EXPECT_EQ ((int) node.mLivePropertyCache.mFMSource.get(), 4);
}

TEST (LivePropertyCache, AudioSideReadsWithoutTheNodeLock)
{
    // This confirms at compile time that std::atomic int and bool never need a lock on this
    // platform.
    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    auto processor = makeProcessor();
    auto& node = effectNodeOf (*processor);
    std::atomic<bool> seen { false };

    {
        // Held by the message thread for the whole exchange: a reader that needed it would never see
        // the value, and only then reaches the bound.
        const juce::ScopedLock lock (node.getCallbackLock());
        std::thread reader ([&] {
            // The reader polls for up to 20,000 ms and stops as soon as it sees 6.
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;
            while (! seen && juce::Time::getMillisecondCounter() < deadline)
                seen = (int) node.mLivePropertyCache.mFMSource.get() == 6;
        });
        // The write happens while this thread holds the node's lock. The join stays inside the
        // same scope, so the lock is held until the reader finishes.
        node.getNodeState().setProperty ("FMSource", 6, nullptr);
        reader.join();
    }
    // If seen is false, the reader ran out its time without ever reading the new value.
    EXPECT_TRUE (seen);
}
