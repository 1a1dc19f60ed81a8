/*
 * Tests a listener list owned by a model object, using recorders that append their name and the
 * value to one shared log so that call order can be compared directly. A call made on the message
 * thread reaches every listener in list order before it returns. A call made from a worker thread,
 * or one forced to be asynchronous, is delivered later on the message thread. Further tests cover
 * an excluded listener, a list destroyed while notifications are still queued, a listener that
 * destroys the owner during a call, removal during a call, duplicate adds and an empty list.
 */
#include "support/QueuedMessages.h"
#include "support/TestEnvironment.h"

#include "frame/QXVLogger.h"
#include "frame/QXVSafeListenerList.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// Lines of the shared log file that report a call into a dead list at level ERROR.
int countDeadListReports()
{
    // Reads the whole shared log file on every call. The file is not cleared between tests, so
    // callers compare counts against a value read earlier rather than against zero.
    juce::StringArray lines;
    lines.addLines (QXVLogger::getLogFile().loadFileAsString());
    int count = 0;
    for (const auto& line : lines)
        if (line.contains ("[ERROR] QXVSafeListenerList reports an attempted list call after deletion."))
            ++count;
    return count;
}

struct Listener
{
    virtual ~Listener() = default;
    virtual void changed (int value) = 0;
};

struct Recorder : Listener
{
    // The log is a reference to the fixture's array, so every recorder appends to one shared
    // sequence. The fixture declares that array before the recorders, so it is built first.
    Recorder (juce::String nameToUse, juce::StringArray& logToUse) : name (std::move (nameToUse)), log (logToUse) {}
    void changed (int value) override
    {
        log.add (name + juce::String (value));
        // The hook runs only after this listener's entry is logged, so a hook that destroys the
        // owner or removes another listener still leaves this entry in the log.
        if (onChanged)
            onChanged();
    }

    juce::String name;
    juce::StringArray& log;
    std::function<void()> onChanged;
};

// A model object owning its listener list, as parameters and the graph manager do.
struct Model
{
    QXVSafeListenerList<Listener> listeners;

    void notify (int value, bool alwaysAsync = false, Listener* excluded = nullptr)
    {
        // The lambda captures the value by copy, so a notification delivered later does not depend
        // on this stack frame.
        listeners.callExcludingOnMessageThread (excluded, [value] (Listener& l) { l.changed (value); }, alwaysAsync);
    }
};

class SafeListenerList : public ::testing::Test
{
protected:
    juce::StringArray log;
    // Held in a unique_ptr so that tests can destroy the owner with reset, either while
    // notifications are queued or while one is under way.
    std::unique_ptr<Model> model = std::make_unique<Model>();
    Recorder a { "a", log }, b { "b", log }, c { "c", log };

    void addAll()
    {
        model->listeners.add (&a);
        model->listeners.add (&b);
        model->listeners.add (&c);
    }

    void notifyFromWorker (int value)
    {
        // Joining before returning means the notification has been handed over by the time the
        // caller checks the log. Delivery still waits for the message thread.
        std::thread worker ([this, value] { model->notify (value); });
        worker.join();
    }
};
} // namespace

TEST_F (SafeListenerList, OnTheMessageThreadCallsEveryListenerInListOrderBeforeReturning)
{
    addAll();
    model->notify (1);
    EXPECT_EQ (log, juce::StringArray ({ "a1", "b1", "c1" }));
}

TEST_F (SafeListenerList, FromAnotherThreadOrWhenForcedCallsLaterOnTheMessageThread)
{
    addAll();

    notifyFromWorker (2);
    // The log is still empty because the call was deferred to the message thread, which this
    // thread has not run yet.
    EXPECT_TRUE (log.isEmpty());
    model->notify (3, true);
    EXPECT_TRUE (log.isEmpty());

    // Expects two notifications times three listeners, giving six entries. The 2 entries come
    // before the 3 entries because that is the order in which they were queued.
    ASSERT_TRUE (orbitone::test::waitUntil ([this] { return log.size() == 6; }, 20000));
    EXPECT_EQ (log, juce::StringArray ({ "a2", "b2", "c2", "a3", "b3", "c3" }));
}

TEST_F (SafeListenerList, SkipsTheExcludedListener)
{
    addAll();
    // Exclusion goes by pointer, so only the recorder named b is skipped.
    model->notify (4, false, &b);
    EXPECT_EQ (log, juce::StringArray ({ "a4", "c4" }));
}

TEST_F (SafeListenerList, NotificationsQueuedForADestroyedOwnerCallNobodyAndLogOneErrorEach)
{
    // The log writer appends only inside an existing support folder, which a plug-in instance makes.
    ASSERT_TRUE (QXVLogger::getLogFile().getParentDirectory().createDirectory());
    // Leftover deliveries from earlier tests could add reports while this test counts, so they are
    // flushed first.
    ASSERT_TRUE (orbitone::test::deliverEverythingQueued()) << "what earlier tests left queued is delivered before counting";
    const int reportsBefore = countDeadListReports();
    addAll();
    notifyFromWorker (5);
    notifyFromWorker (6);
    // Both notifications are still queued when the owner is destroyed, because this thread has not
    // let the message thread run.
    model.reset();

    EXPECT_TRUE (orbitone::test::waitUntil ([&] { return countDeadListReports() - reportsBefore >= 2; }, 20000));
    // Pumping again after two reports have appeared means a third report would show up before the
    // exact check that follows.
    orbitone::test::pumpMessages (50);
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (countDeadListReports() - reportsBefore, 2);
}

TEST_F (SafeListenerList, AListenerThatDestroysTheOwnerEndsTheNotification)
{
    addAll();
    a.onChanged = [this] { model.reset(); };

    const int reportsBefore = countDeadListReports();
    // The notification is made through a raw copy of the pointer, because the first listener
    // resets the unique_ptr during the call.
    Model* raw = model.get();
    raw->notify (7);

    EXPECT_EQ (log, juce::StringArray ({ "a7" }));
    EXPECT_EQ (countDeadListReports(), reportsBefore) << "ending early is no error";
}

TEST_F (SafeListenerList, AListenerRemovedDuringANotificationIsNotCalled)
{
    addAll();
    // The first listener removes the second one mid-notification. The third listener is still
    // called.
    a.onChanged = [this] { model->listeners.remove (&b); };

    model->notify (8);

    EXPECT_EQ (log, juce::StringArray ({ "a8", "c8" }));
}

TEST_F (SafeListenerList, AddsEachListenerOnceAndAnEmptyListDoesNothing)
{
    const int reportsBefore = countDeadListReports();
    // An empty list calls nobody and adds no dead-list report.
    model->notify (9);
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (countDeadListReports(), reportsBefore);

    model->listeners.add (&a);
    // Adding the same pointer a second time is ignored, so the size stays 1 and a single entry is
    // logged.
    model->listeners.add (&a);
    EXPECT_EQ (model->listeners.size(), 1);
    model->notify (10);
    EXPECT_EQ (log, juce::StringArray ({ "a10" }));
}
