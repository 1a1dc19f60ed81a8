/*
 * Checks the actionable-issue queue through its interface. QueueHarness pairs an
 * IssueTestProcessor with a recorder on it and makes each named issue once, so a name always
 * stands for the same object. Each case in a table runs on a fresh harness and is judged on the
 * queue order, the active issue, its 1-based position and the bus messages posted after mark().
 * Separate tests cover identity against lookalikes, the editor-construction and unskippable
 * queries, type filtering, and a race between threads that add issues and a thread that removes
 * and steps through them.
 */
#include "IssueTestProcessor.h"
#include "support/QueuedMessages.h"
#include "support/TestEnvironment.h"

#include "online/QXVIssues.h"

#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace orbitone::test;

namespace
{
// One queue with named issues; every operation goes through the interface, as callers use it.
struct QueueHarness
{
    IssueTestProcessor processor;
    IssueMessageRecorder recorder { &processor };
    QXVActionableIssueManagerInterface& queue = processor.queue;
    std::map<std::string, std::shared_ptr<QXVIssues::IssueBase>> issues;

    std::shared_ptr<QXVIssues::IssueBase> issue (const std::string& name)
    {
        // Issues are made on first request and reused, so repeated calls return the same object;
        // nameOf and pop rely on that.
        auto& slot = issues[name];
        if (slot == nullptr)
        {
            // U…: unskippable; Y…: a yes/no question; N: the missing support folder; else skippable.
            if (name == "N")
                slot = std::make_shared<QXVIssues::NoDiskAccess> (&processor);
            else if (name[0] == 'Y')
                slot = std::make_shared<QXVIssues::YesNo> (&processor, name, "", "", [] {}, nullptr, "Yes", "No", QXVIssues::IconData {});
            else
                slot = std::make_shared<NamedIssue> (name, name[0] == 'U');
        }
        return slot;
    }

    void add (const std::string& name, bool showPopup = true, bool postMessages = true)
    {
        queue.addActionableIssue (issue (name), showPopup, postMessages);
    }
    void pop (const std::string& name) { queue.popActionableIssue (issue (name)); }
    void step (bool backwards) { queue.incrementActiveIssue (backwards); }
    // Only the messages after this point are compared.
    void mark() { recorder.received.clear(); }

    // Matches by pointer, so an issue made outside issue() reads as "?".
    std::string nameOf (const std::shared_ptr<QXVIssues::IssueBase>& queued) const
    {
        for (const auto& [name, known] : issues)
            if (known == queued)
                return name;
        return "?";
    }

    std::string order() const
    {
        std::string text;
        for (const auto& queued : queue.getAllIssues())
            text += (text.empty() ? "" : " ") + nameOf (queued);
        return text;
    }
};

// position is 1-based and 0 for an empty queue, as the cases show: three issues with the last
// active give 3.
struct QueueCase
{
    const char* name;
    std::function<void (QueueHarness&)> run;
    const char* order;
    const char* active; // "" when the queue is empty
    int position;
    std::vector<std::string> messages; // after mark()
};

// Shorthands for the expected message lists, in delivery order.
const std::vector<std::string> none, changed { "changed" }, changedTwice { "changed", "changed" }, changedShow { "changed", "show" };

void addThree (QueueHarness& h)
{
    h.add ("A");
    h.add ("B");
    h.add ("C");
}
} // namespace

TEST (NotificationQueue, EdgeCasesOfInsertionFocusRemovalAndStepping)
{
    const std::vector<QueueCase> cases = {
        { "each newcomer lands behind the active issue and takes the focus", [] (QueueHarness& h) { h.mark(); addThree (h); },
          "A B C", "C", 3, { "changed", "show", "changed", "show", "changed", "show" } },
        { "after two steps back the newcomer goes behind the first",
          [] (QueueHarness& h) {
              // Three adds leave C active at position 3; two steps back make A active, and D goes
              // in right behind A.
              addThree (h);
              h.step (true);
              h.step (true);
              h.mark();
              h.add ("D");
          },
          "A D B C", "D", 2, changedShow },
        { "both flags false: silently behind the active issue",
          [] (QueueHarness& h) {
              h.add ("A");
              h.mark();
              h.add ("B", false, false);
          },
          "A B", "A", 1, none },
        { "no popup but messages: only the change is announced",
          [] (QueueHarness& h) {
              h.add ("A");
              h.mark();
              h.add ("B", false, true);
          },
          "A B", "A", 1, changed },
        { "the first issue is active even without flags", [] (QueueHarness& h) { h.add ("A", false, false); }, "A", "A", 1, none },
        { "a twin is refused and only shows the popup",
          [] (QueueHarness& h) {
              h.add ("A");
              h.add ("B");
              h.mark();
              // Same name, different object: the queue refuses it, its identity hash stays 0 so
              // popping it removes nothing, and the second add, with no popup asked, posts
              // nothing.
              auto twin = std::make_shared<NamedIssue> ("A", false);
              h.queue.addActionableIssue (twin, true, true);
              EXPECT_EQ (twin->getIdentityHash(), 0u);
              h.queue.popActionableIssue (twin);
              h.queue.addActionableIssue (twin, false, true);
          },
          "A B", "B", 2, { "show" } },
        { "a skippable newcomer does not take the focus from an unskippable one",
          [] (QueueHarness& h) {
              h.add ("U");
              h.mark();
              h.add ("S");
          },
          "U S", "U", 1, changedShow },
        { "a skippable newcomer leaves a skippable active issue while an unskippable one is queued",
          [] (QueueHarness& h) {
              // A then U leave U active; stepping back makes A active, and S goes in behind A
              // without taking the focus while U is queued.
              h.add ("A");
              h.add ("U");
              h.step (true);
              h.mark();
              h.add ("S");
          },
          "A S U", "A", 1, changedShow },
        { "the missing support folder keeps the focus against an unskippable newcomer",
          [] (QueueHarness& h) {
              h.add ("N");
              h.mark();
              h.add ("U");
          },
          "N U", "N", 1, changedShow },
        { "an unskippable newcomer takes the focus", [] (QueueHarness& h) {
             // U1 is active after the second add; stepping back to A lets U2 go in behind A and
             // take the focus.
             h.add ("A");
             h.add ("U1");
             h.step (true);
             h.mark();
             h.add ("U2");
         },
          "A U2 U1", "U2", 2, changedShow },
        { "popping the active middle issue steps forward first",
          [] (QueueHarness& h) {
              // Stepping back from C makes B active; popping it leaves C active, with two change
              // messages in all.
              addThree (h);
              h.step (true);
              h.mark();
              h.pop ("B");
          },
          "A C", "C", 2, changedTwice },
        { "popping the active last issue wraps to the first",
          [] (QueueHarness& h) {
              addThree (h);
              h.mark();
              h.pop ("C");
          },
          "A B", "A", 1, changedTwice },
        { "popping another issue keeps the active one",
          [] (QueueHarness& h) {
              // Stepping forward from C wraps to A, so B is not active when popped and only one
              // change is posted.
              addThree (h);
              h.step (false);
              h.mark();
              h.pop ("B");
          },
          "A C", "A", 1, changed },
        { "after a pop the last unskippable issue is active",
          [] (QueueHarness& h) {
              // After these steps the order is A U1 U2 B with B active; popping A, which is not
              // active, still moves the focus to U2, the last unskippable issue.
              h.add ("A");
              h.add ("U1");
              h.add ("B", false, false);
              h.add ("U2", false, false);
              h.step (false);
              h.step (false);
              EXPECT_EQ (h.nameOf (h.queue.getActiveIssue()), "B");
              h.mark();
              h.pop ("A");
          },
          "U1 U2 B", "U2", 2, changed },
        { "popping the only issue empties the queue",
          [] (QueueHarness& h) {
              h.add ("A");
              h.mark();
              h.pop ("A");
          },
          "", "", 0, changedTwice },
        { "popping an issue that was never queued does nothing",
          [] (QueueHarness& h) {
              // issue() creates B here but never queues it.
              h.add ("A");
              h.mark();
              h.pop ("B");
          },
          "A", "A", 1, none },
        { "stepping forward from the last wraps to the first",
          [] (QueueHarness& h) {
              addThree (h);
              h.mark();
              h.step (false);
          },
          "A B C", "A", 1, changed },
        { "stepping back from the first wraps to the last",
          [] (QueueHarness& h) {
              // The forward step makes A active, so the backward step starts from the first issue.
              addThree (h);
              h.step (false);
              h.mark();
              h.step (true);
          },
          "A B C", "C", 3, changed },
        { "a single issue stays active either way and still announces it",
          [] (QueueHarness& h) {
              h.add ("A");
              h.mark();
              h.step (false);
              h.step (true);
          },
          "A", "A", 1, changedTwice },
        { "setActiveIssue finds a queued issue by its identity and ignores others",
          [] (QueueHarness& h) {
              // The second call passes a new object named B that was never queued; only the first
              // call posts a change.
              addThree (h);
              h.mark();
              h.queue.setActiveIssue (h.issue ("A"));
              h.queue.setActiveIssue (std::make_shared<NamedIssue> ("B", false));
          },
          "A B C", "A", 1, changed },
        { "editorDestroyed drops every yes/no question and nothing else",
          [] (QueueHarness& h) {
              // Y1 takes the focus behind A, and B and Y2 go in silently behind Y1, giving the
              // order asserted below; once both questions are gone, B is active at position 2.
              h.add ("A");
              h.add ("Y1");
              h.add ("B", false, false);
              h.add ("Y2", false, false);
              ASSERT_EQ (h.order(), "A Y1 Y2 B");
              h.mark();
              h.queue.editorDestroyed();
          },
          "A B", "B", 2, { "changed", "changed", "changed", "changed" } },
        { "an empty queue ignores steps, pops and null issues",
          [] (QueueHarness& h) {
              h.step (false);
              h.step (true);
              h.pop ("A");
              // Drops the unqueued A that pop made, leaving the harness with no named issues.
              h.issues.erase ("A");
              h.queue.addActionableIssue (nullptr, true, true);
              h.queue.popActionableIssue (nullptr);
              h.queue.setActiveIssue (nullptr);
          },
          "", "", 0, none },
    };

    // Each case gets a fresh harness; SCOPED_TRACE labels any failure with the case's name.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        QueueHarness harness;
        testCase.run (harness);

        EXPECT_EQ (harness.order(), testCase.order);
        const auto active = harness.queue.getActiveIssue();
        EXPECT_EQ (active == nullptr ? "" : harness.nameOf (active), testCase.active);
        EXPECT_EQ (harness.queue.getActiveIssuePosition(), testCase.position);
        EXPECT_EQ (harness.queue.getNumIssues(), (int) harness.queue.getAllIssues().size());
        // An issue is queued exactly when the position is above 0.
        EXPECT_EQ (harness.queue.hasIssuesInQueue(), testCase.position > 0);
        EXPECT_EQ (harness.recorder.received, testCase.messages);
        // Every queue message in these cases is expected to carry no payload.
        EXPECT_EQ (harness.recorder.nonVoidPayloads, 0);
    }
}

TEST (NotificationQueue, ContainsComparesObjectsWhilePopFindsTheIdentity)
{
    QueueHarness h;
    h.add ("A");
    const auto lookalike = std::make_shared<NamedIssue> ("A", true);
    // The lookalike has the same name but is another object, so it is not contained.
    EXPECT_TRUE (h.queue.containsIssue (h.issue ("A")));
    EXPECT_FALSE (h.queue.containsIssue (lookalike));
    EXPECT_FALSE (h.queue.containsIssue (nullptr));

    // The lookalike was never queued (hash 0) and removes nothing; the queued object removes itself.
    h.queue.popActionableIssue (lookalike);
    EXPECT_EQ (h.queue.getNumIssues(), 1);
    h.queue.popActionableIssue (h.issue ("A"));
    EXPECT_EQ (h.queue.getNumIssues(), 0);
}

TEST (NotificationQueue, EditorConstructionAndUnskippableQueries)
{
    QueueHarness h;
    EXPECT_FALSE (h.queue.shouldShowOnEditorConstruction());
    EXPECT_FALSE (h.queue.hasAnyUnskippableIssues());

    // A skippable issue that declines editor construction leaves both answers false.
    h.queue.addActionableIssue (std::make_shared<NamedIssue> ("quiet", false, false), true, true);
    EXPECT_FALSE (h.queue.shouldShowOnEditorConstruction());
    EXPECT_FALSE (h.queue.hasAnyUnskippableIssues());

    // Its own answer is no, but an unskippable issue must be seen.
    h.queue.addActionableIssue (std::make_shared<NamedIssue> ("quiet but unskippable", true, false), true, true);
    EXPECT_TRUE (h.queue.shouldShowOnEditorConstruction());
    EXPECT_TRUE (h.queue.hasAnyUnskippableIssues());
}

TEST (NotificationQueue, IssuesOfTypeIncludeDerivedKindsFrontToBack)
{
    QueueHarness h;
    h.add ("A");
    h.add ("Y1");
    h.add ("N");
    h.add ("Y2", false, false);

    // Every queued issue is an IssueBase, so the base type returns all four; YesNo returns both
    // questions, Y1 ahead of Y2.
    const auto questions = h.queue.getIssuesOfType<QXVIssues::YesNo>();
    ASSERT_EQ (questions.size(), 2u);
    EXPECT_EQ (questions[0]->getMessageToUser(), "Y1");
    EXPECT_EQ (questions[1]->getMessageToUser(), "Y2");
    EXPECT_EQ (h.queue.getIssuesOfType<QXVIssues::NoDiskAccess>().size(), 1u);
    EXPECT_EQ (h.queue.getIssuesOfType<QXVIssues::IssueBase>().size(), 4u);
    EXPECT_TRUE (h.queue.getIssuesOfType<QXVIssues::ConnectionFailed>().empty());
}

// Pool threads raise issues (twins among them) while the message thread removes and steps through
// them, as the popup does, and follows every change on the bus. Run under ThreadSanitizer too.
TEST (NotificationQueue, ThreadsPushWhileTheMessageThreadPops)
{
    IssueTestProcessor processor;
    auto& queue = processor.queue;

    IssueMessageRecorder follower (&processor);
    int inconsistencies = 0;
    // Runs for each delivered message and checks that the active issue and position agree with the
    // queue's contents.
    follower.onMessage = [&] (const QXVMessage*) {
        const auto all = queue.getAllIssues();
        const auto active = queue.getActiveIssue();
        const auto position = queue.getActiveIssuePosition();
        // Pushers may move the focus between the two reads (pushes never clear it, nor move it back):
        // only an unchanged active issue makes the pair one consistent view.
        if (queue.getActiveIssue() != active)
            return;
        // An active issue must come with a nonzero position and be in the queue; no active issue
        // must mean position 0.
        if ((active == nullptr) != (position == 0) || (active != nullptr && ! queue.containsIssue (active)))
            ++inconsistencies;
    };

    // 4 threads × 150 unique issues give 600 names, each expected to be popped exactly once; each
    // of the 5 shared names is pushed 30 times per thread, 120 in all.
    constexpr int numThreads = 4, issuesPerThread = 150, numShared = 5;
    std::atomic<int> finishedThreads { 0 };
    std::vector<std::thread> pushers;
    for (int t = 0; t < numThreads; ++t)
        pushers.emplace_back ([&, t] {
            for (int i = 0; i < issuesPerThread; ++i)
            {
                // Flags vary with i: i = 0 gives an unskippable issue with no popup and no
                // messages; i = 1 a skippable one with both; i = 21 unskippable, no popup,
                // messages on.
                const bool unskippable = (i % 7) == 0;
                queue.addActionableIssue (std::make_shared<NamedIssue> ("t" + juce::String (t) + "-" + juce::String (i), unskippable), (i % 3) != 0,
                                          (i % 5) != 0);
                // A shared name is a new object each time; one already queued must be refused as a
                // twin, and one popped meanwhile can be queued again, hence at least 1 below.
                queue.addActionableIssue (std::make_shared<NamedIssue> ("shared-" + juce::String (i % numShared), false), true, true);
            }
            ++finishedThreads;
        });

    std::map<juce::String, int> popped;
    // Counts pops by message text, which for NamedIssue is the name.
    const auto popActive = [&] {
        if (auto active = queue.getActiveIssue())
        {
            queue.popActionableIssue (active);
            ++popped[active->getMessageToUser()];
        }
    };

    while (finishedThreads.load() < numThreads)
    {
        popActive();
        // Step direction alternates with the parity of the number of distinct names popped so far.
        queue.incrementActiveIssue ((popped.size() % 2) == 0);
        pumpMessages (0);
    }
    for (auto& pusher : pushers)
        pusher.join();

    while (queue.hasIssuesInQueue())
    {
        const auto all = queue.getAllIssues();
        std::set<std::uint64_t> hashes;
        for (const auto& issue : all)
            hashes.insert (issue->getIdentityHash());
        // In each round no two queued issues may share an identity hash.
        ASSERT_EQ (hashes.size(), all.size()) << "twins queued";
        popActive();
    }
    // Every message the pushes posted reaches the follower before it is judged.
    ASSERT_TRUE (deliverEverythingQueued());

    // An emptied queue reports position 0.
    EXPECT_EQ (queue.getActiveIssuePosition(), 0);
    EXPECT_EQ (inconsistencies, 0);
    // Each unique issue is popped exactly once: none lost, none removed twice.
    for (int t = 0; t < numThreads; ++t)
        for (int i = 0; i < issuesPerThread; ++i)
            EXPECT_EQ ((popped["t" + juce::String (t) + "-" + juce::String (i)]), 1) << t << " " << i;
    for (int s = 0; s < numShared; ++s)
        EXPECT_GE (popped["shared-" + juce::String (s)], 1);
}
