/*
 * Tests the message bus through a test processor that owns it. Each listener subscribes to one
 * identifier and appends "name:identifier" to a log that all listeners in a test share, so each
 * test compares the log with the delivery order it expects. Posts made on the test's own thread
 * are checked as soon as the call returns, which shows the delivery happened inside the call.
 * Posts from a joined worker thread are checked only after the test environment's helpers have
 * waited on or drained the message thread's queue. Some tests destroy listeners, or the bus
 * itself, to check how delivery behaves during teardown.
 */
#include "MessageTestProcessor.h"
#include "support/QueuedMessages.h"
#include "support/TestEnvironment.h"

#include "frame/QXVMessageListener.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Records every message it receives, in order, into a log shared by the listeners of a test.
class RecordingListener : public QXVMessageListener
{
public:
    // Holds the log by reference, so the fixture's log must outlive every listener. The name is
    // the prefix of each log entry.
    RecordingListener (QXVProcessorInterface* processor, juce::String name, juce::StringArray& log)
        : QXVMessageListener (processor), mName (std::move (name)), mLog (log)
    {
    }

    // Logs first, then stores the payload, then runs the hook. A hook that posts more messages or
    // destroys other listeners therefore acts only after this delivery is already recorded, which
    // the depth-first and destruction tests rely on.
    void messageReceived (const QXVMessage* message) override
    {
        mLog.add (mName + ":" + message->identifier);
        lastPayload = message->payload1;
        if (onReceive)
            onReceive (*message);
    }

    // Runs inside delivery. It is empty by default, so a plain listener only records.
    std::function<void (const QXVMessage&)> onReceive;
    // Holds only the latest delivery's payload, so after posting 7 and then 8 it reads 8.
    juce::var lastPayload;

private:
    juce::String mName;
    juce::StringArray& mLog;
};

class MessageBus : public ::testing::Test
{
protected:
    MessageTestProcessor processor;
    juce::StringArray log;

    // The caller owns the returned listener, and destroying it is what unsubscribes it, as the
    // entry-count test checks.
    std::unique_ptr<RecordingListener> makeListener (const juce::String& name, const juce::String& subscription)
    {
        auto listener = std::make_unique<RecordingListener> (&processor, name, log);
        listener->listenToMessage (subscription);
        return listener;
    }

    void postFromWorker (const juce::String& identifier, juce::var payload = {})
    {
        // Joining before returning means the post has left the worker by the time the caller goes
        // on, so any delivery still missing from the log must be waiting for the message thread.
        // Identifier and payload are captured by value because the thread runs on copies.
        std::thread worker ([this, identifier, payload] { processor.bus->postMessage (identifier, payload, {}, {}, {}); });
        worker.join();
    }
};
} // namespace

// Two listeners on one identifier are called in the order they subscribed, and the listener on
// another identifier is not called. The log is full right after postMessage returns.
TEST_F (MessageBus, DeliversSynchronouslyOnTheMessageThreadInSubscriptionOrder)
{
    auto first = makeListener ("first", "PRESET_LOAD_FINISHED");
    auto second = makeListener ("second", "PRESET_LOAD_FINISHED");
    auto other = makeListener ("other", "SUB_PRESET_SAVED");

    processor.bus->postMessage ("PRESET_LOAD_FINISHED", true, {}, {}, {});

    EXPECT_EQ (log, juce::StringArray ({ "first:PRESET_LOAD_FINISHED", "second:PRESET_LOAD_FINISHED" }));
    // The bool payload arrives as a bool, not converted to a number.
    EXPECT_TRUE (second->lastPayload.isBool());
    EXPECT_TRUE ((bool) second->lastPayload);
}

TEST_F (MessageBus, OtherThreadsPostOneAsynchronousDeliveryEach)
{
    auto listener = makeListener ("listener", "NETWORK_CONNECTION_LOST");

    postFromWorker ("NETWORK_CONNECTION_LOST", 7);
    postFromWorker ("NETWORK_CONNECTION_LOST", 8);
    // Both workers have been joined, so an empty log here shows that no delivery ran on either
    // worker.
    EXPECT_TRUE (log.isEmpty()) << "nothing may run on the posting thread";

    // Each worker post produces its own delivery, so the log reaches two entries.
    ASSERT_TRUE (orbitone::test::waitUntil ([this] { return log.size() == 2; }, 20000));
    // Deliveries run in posting order, so the last payload seen is 8.
    EXPECT_EQ ((int) listener->lastPayload, 8);
    EXPECT_TRUE (listener->lastPayload.isInt());
}

// A post made inside a delivery finishes before the outer message reaches its next listener:
// outerA posts INNER, inner logs it, and only then does outerB get OUTER.
TEST_F (MessageBus, NestedPostsAreDeliveredDepthFirst)
{
    auto outerA = makeListener ("outerA", "OUTER");
    auto outerB = makeListener ("outerB", "OUTER");
    auto inner = makeListener ("inner", "INNER");
    outerA->onReceive = [this] (const QXVMessage&) { processor.bus->postMessage ("INNER", {}, {}, {}, {}); };

    processor.bus->postMessage ("OUTER", {}, {}, {}, {});

    EXPECT_EQ (log, juce::StringArray ({ "outerA:OUTER", "inner:INNER", "outerB:OUTER" }));
}

TEST_F (MessageBus, SkipsTheExcludedListenerOnly)
{
    auto first = makeListener ("first", "TOOLTIP_STATE_CHANGED");
    auto second = makeListener ("second", "TOOLTIP_STATE_CHANGED");

    // Passing a listener excludes only that listener. Passing nullptr excludes nobody, so both
    // listeners log.
    processor.bus->postMessageIgnoringListener (first.get(), "TOOLTIP_STATE_CHANGED", {}, {}, {}, {});
    EXPECT_EQ (log, juce::StringArray ({ "second:TOOLTIP_STATE_CHANGED" }));

    log.clear();
    processor.bus->postMessageIgnoringListener (nullptr, "TOOLTIP_STATE_CHANGED", {}, {}, {}, {});
    EXPECT_EQ (log.size(), 2);
}

TEST_F (MessageBus, SubscriptionsMadeDuringADeliveryApplyFromTheNextMessage)
{
    std::unique_ptr<RecordingListener> late;
    auto early = makeListener ("early", "PING");
    // The null check makes the hook create late only once. Without it, the second PING would
    // replace late while late is being notified.
    early->onReceive = [&] (const QXVMessage&) {
        if (late == nullptr)
            late = makeListener ("late", "PING");
    };

    // late is created during this delivery but does not receive this PING. It receives the next
    // one, after early.
    processor.bus->postMessage ("PING", {}, {}, {}, {});
    EXPECT_EQ (log, juce::StringArray ({ "early:PING" }));

    processor.bus->postMessage ("PING", {}, {}, {}, {});
    EXPECT_EQ (log, juce::StringArray ({ "early:PING", "early:PING", "late:PING" }));
}

TEST_F (MessageBus, AListenerDestroyedByAnEarlierOneIsSkipped)
{
    auto killer = makeListener ("killer", "PING");
    auto victim = makeListener ("victim", "PING");
    // killer runs first and destroys victim in the middle of delivery, so the bus must skip victim
    // rather than call a freed listener.
    killer->onReceive = [&] (const QXVMessage&) { victim.reset(); };

    processor.bus->postMessage ("PING", {}, {}, {}, {});

    EXPECT_EQ (log, juce::StringArray ({ "killer:PING" }));
}

TEST_F (MessageBus, AListenerThatDiesBeforeItsAsynchronousMessageArrivesIsNotCalled)
{
    auto survivor = makeListener ("survivor", "REQUEST_FINISHED");
    auto doomed = makeListener ("doomed", "REQUEST_FINISHED");

    postFromWorker ("REQUEST_FINISHED");
    // doomed is destroyed while the worker's delivery is still queued for the message thread.
    doomed.reset();

    ASSERT_TRUE (orbitone::test::waitUntil ([this] { return log.size() == 1; }, 20000));
    // Draining the queue shows that no delivery to doomed is still pending, rather than only late.
    ASSERT_TRUE (orbitone::test::deliverEverythingQueued());
    EXPECT_EQ (log, juce::StringArray ({ "survivor:REQUEST_FINISHED" }));
}

TEST_F (MessageBus, ADeliveryQueuedForADestroyedBusDoesNothing)
{
    auto listener = makeListener ("listener", "INSTALLER_DOWNLOAD_FINISHED");

    postFromWorker ("INSTALLER_DOWNLOAD_FINISHED");
    // The bus is destroyed while the worker's delivery is still queued, so that delivery must do
    // nothing when it finally runs.
    processor.bus.reset();
    ASSERT_TRUE (orbitone::test::deliverEverythingQueued());

    EXPECT_TRUE (log.isEmpty());
    // The listener now outlives the bus; its destructor must not reach for it.
    listener.reset();
}

TEST_F (MessageBus, KeepsOneEntryPerListenerAndCreatesEntriesOnlyWhenSubscribing)
{
    auto* bus = processor.bus.get();
    // The same listener subscribes three times, through makeListener, listenToMessage and
    // addMessageListener, yet it ends up with one entry and receives one delivery.
    auto listener = makeListener ("listener", "PING");
    listener->listenToMessage ("PING");
    bus->addMessageListener ("PING", listener.get());
    EXPECT_EQ (bus->getNumEntriesFor ("PING"), 1);

    processor.bus->postMessage ("PING", {}, {}, {}, {});
    EXPECT_EQ (log.size(), 1);

    // Posting to an identifier with no listeners creates no entry.
    bus->postMessage ("NOBODY_LISTENS", {}, {}, {}, {});
    EXPECT_FALSE (bus->hasEntryFor ("NOBODY_LISTENS"));

    // Removing a listener from an unknown identifier does create an entry, but it is empty.
    bus->removeMessageListener ("UNKNOWN", listener.get());
    EXPECT_TRUE (bus->hasEntryFor ("UNKNOWN"));
    EXPECT_EQ (bus->getNumEntriesFor ("UNKNOWN"), 0);

    listener.reset();
    EXPECT_EQ (bus->getNumEntriesFor ("PING"), 0) << "the destructor unsubscribes";
    EXPECT_TRUE (bus->hasEntryFor ("PING")) << "entries are never removed";
}

TEST_F (MessageBus, BaseListenerForwardsToItsCallback)
{
    // A plain listener with no subclass receives through its onMessage callback, and payload1
    // carries the posted string.
    QXVMessageListener listener (&processor);
    juce::String received;
    listener.onMessage = [&] (const QXVMessage* message) { received = message->identifier + "/" + message->payload1.toString(); };
    listener.listenToMessage ("SUB_PRESET_LOAD_FINISHED");

    processor.bus->postMessage ("SUB_PRESET_LOAD_FINISHED", "effect", {}, {}, {});

    EXPECT_EQ (received, "SUB_PRESET_LOAD_FINISHED/effect");
}

TEST_F (MessageBus, ManyThreadsPostingAndSubscribingAtOnceStaySafe)
{
    // Atomic because deliveries increment the count while the wait predicate and the failure
    // message read it.
    std::atomic<int> received { 0 };
    QXVMessageListener listener (&processor);
    listener.onMessage = [&] (const QXVMessage*) { ++received; };
    listener.listenToMessage ("STRESS");

    // Four threads each post 50 times, so the main listener must receive 4 × 50 = 200 messages.
    constexpr int threads = 4, postsPerThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([this, t] {
            // Subscribes, and is later destroyed, on the worker thread while other threads are
            // posting, so subscription races against delivery.
            QXVMessageListener own (&processor);
            own.listenToMessage ("STRESS_" + juce::String (t));
            for (int i = 0; i < postsPerThread; ++i)
                processor.bus->postMessage ("STRESS", i, {}, {}, {});
        });
    for (auto& worker : workers)
        worker.join();

    // The streamed count shows how many messages arrived if the wait times out.
    EXPECT_TRUE (orbitone::test::waitUntil ([&] { return received == threads * postsPerThread; }, 20000)) << received.load();
}
