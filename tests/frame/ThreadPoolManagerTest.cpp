#include "MessageTestProcessor.h"
#include "support/TestEnvironment.h"

#include "frame/QXVMessageListener.h"
#include "frame/QXVThreadPoolJobBase.h"
#include "frame/QXVThreadPoolManager.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using Type = QXVThreadPoolType;

// A job that runs until released (or, if it honours stops, until asked to stop).
class GatedJob : public QXVThreadPoolJobBase
{
public:
    explicit GatedJob (Type type = Type::PrimaryAction, bool honoursStop = true)
        : QXVThreadPoolJobBase ("Gated", type), mHonoursStop (honoursStop)
    {
    }

    ~GatedJob() override { destroyed = true; }

    JobStatus runJob() override
    {
        started.signal();
        ++runs;
        if (mHonoursStop)
        {
            while (! release.wait (0) && waitUnlessStopped (5))
            {
            }
        }
        else
        {
            release.wait (-1);
            // Ignores any stop request: runs on until the test lets it finish (the bound only ends a
            // broken run), then keeps touching its own members for a while longer.
            finish.wait (30000);
            for (int i = 0; i < 20; ++i)
                juce::Thread::sleep (ranForMs = i);
        }
        return jobHasFinished;
    }

    juce::WaitableEvent started { true }, release { true }, finish { true };
    std::atomic<int> runs { 0 };
    std::atomic<int> ranForMs { 0 };
    static inline std::atomic<bool> destroyed { false };

private:
    bool mHonoursStop;
};

class AnotherJob : public QXVThreadPoolJobBase
{
public:
    AnotherJob() : QXVThreadPoolJobBase ("Another", Type::PrimaryAction) {}
    JobStatus runJob() override { return jobHasFinished; }
};

class ThreadPools : public ::testing::Test
{
protected:
    MessageTestProcessor processor;
    juce::StringArray messages;
    QXVMessageListener listener { &processor };

    void SetUp() override
    {
        listener.onMessage = [this] (const QXVMessage* m) { messages.add (m->identifier); };
        for (auto* id : { "JOB_A_STARTED", "JOB_A_FINISHED", "JOB_B_FINISHED" })
            listener.listenToMessage (id);
    }

    // Waits without running the message loop, so the manager's own timer cannot tick in between
    // and the test decides when housekeeping happens. The bound only ends a broken run.
    static bool waitFor (const std::function<bool()>& predicate)
    {
        for (int i = 0; i < 6000 && ! predicate(); ++i)
            juce::Thread::sleep (5);
        return predicate();
    }
};
} // namespace

TEST_F (ThreadPools, PoolSizesFollowTheLogicalProcessorCount)
{
    struct Case
    {
        int processors;
        int primaryAction, otherTypes;
    };
    for (const auto& c : { Case { 1, 4, 1 }, Case { 2, 4, 2 }, Case { 4, 4, 4 }, Case { 6, 6, 6 }, Case { 8, 8, 8 }, Case { 12, 8, 8 } })
    {
        EXPECT_EQ (QXVThreadPoolManager::getThreadCountFor (Type::PrimaryAction, c.processors), c.primaryAction) << c.processors;
        for (auto type : { Type::PrimaryDownload, Type::BackgroundDownload, Type::BulkDownloadJob, Type::PresetContentDownload, Type::LocalFileManipulation })
            EXPECT_EQ (QXVThreadPoolManager::getThreadCountFor (type, c.processors), c.otherTypes) << c.processors;
    }

    // And the pools that jobs create really have those sizes.
    for (const auto& c : { Case { 2, 4, 2 }, Case { 8, 8, 8 }, Case { 12, 8, 8 } })
    {
        QXVThreadPoolManager pools (&processor, c.processors);
        EXPECT_EQ (pools.getPoolThreadCount (Type::PrimaryAction), 0) << "no pool before the first job";
        auto primary = std::make_shared<AnotherJob>();
        auto download = std::make_shared<GatedJob> (Type::PrimaryDownload);
        download->release.signal();
        pools.processJob (primary, {}, {});
        pools.processJob (download, {}, {});
        EXPECT_EQ (pools.getPoolThreadCount (Type::PrimaryAction), c.primaryAction) << c.processors;
        EXPECT_EQ (pools.getPoolThreadCount (Type::PrimaryDownload), c.otherTypes) << c.processors;
    }
}

TEST_F (ThreadPools, StartMessageIsDeliveredBeforeProcessJobReturns)
{
    QXVThreadPoolManager pools (&processor, 2);
    auto job = std::make_shared<GatedJob>();
    job->release.signal();

    pools.processJob (job, "JOB_A_STARTED", "");
    EXPECT_EQ (messages, juce::StringArray ({ "JOB_A_STARTED" }));

    pools.processJob (std::make_shared<AnotherJob>(), "", "");
    EXPECT_EQ (messages.size(), 1) << "an empty start message posts nothing";
}

TEST_F (ThreadPools, TickDropsFinishedJobsNewestFirstThenDeletesIdlePoolsAndStops)
{
    QXVThreadPoolManager pools (&processor, 2);
    auto first = std::make_shared<GatedJob>();
    auto second = std::make_shared<GatedJob>();

    pools.processJob (first, "", "JOB_A_FINISHED");
    pools.processJob (second, "", "JOB_B_FINISHED");
    ASSERT_TRUE (first->started.wait (20000) && second->started.wait (20000));
    EXPECT_TRUE (pools.containsJob (first));

    pools.timerCallback();
    EXPECT_EQ (pools.getNumListedJobs(), 2) << "running jobs stay listed";
    EXPECT_TRUE (messages.isEmpty());

    first->release.signal();
    second->release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! pools.containsJob (first) && ! pools.containsJob (second); }));

    pools.timerCallback();
    EXPECT_EQ (messages, juce::StringArray ({ "JOB_B_FINISHED", "JOB_A_FINISHED" }));
    EXPECT_EQ (pools.getNumListedJobs(), 0);
    EXPECT_EQ (pools.getPoolThreadCount (Type::PrimaryAction), 0) << "the idle pool is deleted by the same tick";
    EXPECT_FALSE (pools.isHousekeepingRunning());
}

TEST_F (ThreadPools, TheTimerDoesTheHousekeepingByItself)
{
    QXVThreadPoolManager pools (&processor, 2);
    auto job = std::make_shared<GatedJob>();
    job->release.signal();
    pools.processJob (job, "", "JOB_A_FINISHED");
    EXPECT_TRUE (pools.isHousekeepingRunning());

    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return ! pools.isHousekeepingRunning(); }, 20000));
    EXPECT_EQ (messages, juce::StringArray ({ "JOB_A_FINISHED" }));
    EXPECT_EQ (job.use_count(), 1) << "the manager let go of the job";
}

TEST_F (ThreadPools, AJobSubmittedTwiceWhileQueuedRunsOnceAndIsListedTwice)
{
    QXVThreadPoolManager pools (&processor, 1);
    // Four threads in the primary pool: fill them so the next job stays queued.
    std::vector<std::shared_ptr<GatedJob>> blockers;
    for (int i = 0; i < 4; ++i)
    {
        blockers.push_back (std::make_shared<GatedJob>());
        pools.processJob (blockers.back(), "", "");
    }
    for (auto& blocker : blockers)
        ASSERT_TRUE (blocker->started.wait (20000));

    auto job = std::make_shared<GatedJob>();
    job->release.signal();
    pools.processJob (job, "", "JOB_A_FINISHED");
    pools.processJob (job, "", "JOB_A_FINISHED");
    EXPECT_EQ (pools.getNumListedJobs(), 6);

    for (auto& blocker : blockers)
        blocker->release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! pools.containsJob (job); }));
    pools.timerCallback();

    EXPECT_EQ (job->runs.load(), 1);
    EXPECT_EQ (messages, juce::StringArray ({ "JOB_A_FINISHED", "JOB_A_FINISHED" }));
}

TEST_F (ThreadPools, ActiveJobsOfATypeCountOnlyWhileRunning)
{
    QXVThreadPoolManager pools (&processor, 1);
    std::vector<std::shared_ptr<GatedJob>> blockers;
    for (int i = 0; i < 4; ++i)
    {
        blockers.push_back (std::make_shared<GatedJob>());
        pools.processJob (blockers.back(), "", "");
        ASSERT_TRUE (blockers.back()->started.wait (20000));
    }

    auto queued = std::make_shared<AnotherJob>();
    pools.processJob (queued, "", "");
    EXPECT_FALSE (pools.anyActiveJobsMatchingType<AnotherJob>()) << "queued, not running";
    EXPECT_TRUE (pools.anyActiveJobsMatchingType<GatedJob>());

    for (auto& blocker : blockers)
        blocker->release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! pools.anyActiveJobsMatchingType<GatedJob>(); }));
    pools.timerCallback();
    EXPECT_FALSE (pools.anyActiveJobsMatchingType<AnotherJob>());
}

TEST_F (ThreadPools, RemoveJobsTakesOnlyTheGivenJobs)
{
    QXVThreadPoolManager pools (&processor, 2);
    EXPECT_FALSE (pools.removeJobs (Type::BulkDownloadJob, {}, 100)) << "no pool, nothing happens";

    auto kept = std::make_shared<GatedJob>();
    auto removed = std::make_shared<GatedJob>();
    pools.processJob (kept, "", "");
    pools.processJob (removed, "", "");
    ASSERT_TRUE (kept->started.wait (20000) && removed->started.wait (20000));

    EXPECT_TRUE (pools.removeJobs (Type::PrimaryAction, { removed }, 2000));
    EXPECT_FALSE (pools.containsJob (removed));
    EXPECT_TRUE (pools.containsJob (kept));

    kept->release.signal();
}

TEST_F (ThreadPools, StopAllJobsInterruptsJobsThatHonourTheRequest)
{
    QXVThreadPoolManager pools (&processor, 2);
    auto job = std::make_shared<GatedJob>();
    pools.processJob (job, "", "JOB_A_FINISHED");
    ASSERT_TRUE (job->started.wait (20000));

    const auto start = juce::Time::getMillisecondCounter();
    pools.stopAllJobs();
    // Usually a few milliseconds; a job the stop did not reach is waited for the whole stop time.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS / 2);
    EXPECT_FALSE (pools.containsJob (job));
    EXPECT_EQ (pools.getNumListedJobs(), 0);

    pools.timerCallback();
    EXPECT_TRUE (messages.isEmpty()) << "jobs cleared by stopAllJobs end silently";
}

TEST_F (ThreadPools, AJobThatIgnoresStopStaysAliveUntilItsPoolLetsGo)
{
    GatedJob::destroyed = false;
    std::weak_ptr<GatedJob> watcher;
    {
        auto pools = std::make_unique<QXVThreadPoolManager> (&processor, 2);
        pools->setStopTimeout (100);
        {
            auto job = std::make_shared<GatedJob> (Type::PrimaryAction, false);
            watcher = job;
            pools->processJob (job, "", "JOB_A_FINISHED");
            ASSERT_TRUE (job->started.wait (20000));
            job->release.signal();
        }

        // The job runs on until it is let go below: a stop that waited for it would take 30 s.
        const auto start = juce::Time::getMillisecondCounter();
        pools->stopAllJobs();
        const auto waited = juce::Time::getMillisecondCounter() - start;
        EXPECT_GE (waited, 90u);
        EXPECT_LT (waited, 15000u) << "the time-out bounds the wait";
        EXPECT_EQ (pools->getNumListedJobs(), 0);

        EXPECT_FALSE (watcher.expired()) << "the job still runs, so it must still exist";
        EXPECT_FALSE (GatedJob::destroyed.load());

        // The managers go now, the job still running: the pool's deletion waits for it.
        if (auto job = watcher.lock())
            job->finish.signal();
    }
    EXPECT_TRUE (GatedJob::destroyed.load());
    EXPECT_TRUE (watcher.expired());
}

namespace
{
// Ignores every request to exit and goes on for a while, as a job does whose thread the machine runs
// late; it notes whether it got to its end.
class LateJob : public QXVThreadPoolJobBase
{
public:
    explicit LateJob (int lateByMs) : QXVThreadPoolJobBase ("Late", Type::PrimaryAction), mLateByMs (lateByMs) {}

    JobStatus runJob() override
    {
        ranAsCurrentJob = getCurrentThreadPoolJob() == this;
        started.signal();
        // Held where the test needs it still running whatever the machine does (the bound only ends
        // a broken run), then late.
        if (mHeld)
            goOn.wait (30000);
        std::this_thread::sleep_for (std::chrono::milliseconds (mLateByMs));
        ended = true;
        return jobHasFinished;
    }

    // Keeps the job from going on until goOn is signalled.
    void hold() { mHeld = true; }

    juce::WaitableEvent started { true }, goOn { true };
    std::atomic<bool> ranAsCurrentJob { false }, ended { false };

private:
    const int mLateByMs;
    std::atomic<bool> mHeld { false };
};
} // namespace

// However a stop comes, a job that ignores it is waited for until it ends, never cut short: a stop that
// gave up on its thread and killed it would abort the host. Only stopAllJobs may stop waiting, after
// its time-out, and the job then runs on until the pool's deletion has waited for it.
TEST_F (ThreadPools, NoStopCutsShortAJobThatIgnoresIt)
{
    // Longer than the half second a worker used to be given before it was killed.
    constexpr int LATE_BY_MS = 1200;

    enum class Stop
    {
        PoolDeleted,
        ManagerDeleted,
        StopAllJobsThenManagerDeleted
    };
    for (const auto stop : { Stop::PoolDeleted, Stop::ManagerDeleted, Stop::StopAllJobsThenManagerDeleted })
    {
        auto job = std::make_shared<LateJob> (LATE_BY_MS);
        if (stop == Stop::PoolDeleted)
        {
            auto pool = std::make_unique<QXVThreadPool> (2, "Test");
            ASSERT_TRUE (pool->addJob (job.get()));
            ASSERT_TRUE (job->started.wait (20000));
            pool.reset();
        }
        else
        {
            auto pools = std::make_unique<QXVThreadPoolManager> (&processor, 2);
            if (stop == Stop::StopAllJobsThenManagerDeleted)
                job->hold();
            pools->processJob (job, "", "");
            ASSERT_TRUE (job->started.wait (20000));
            if (stop == Stop::StopAllJobsThenManagerDeleted)
            {
                pools->setStopTimeout (50);
                pools->stopAllJobs();
                EXPECT_FALSE (job->ended.load()) << "the time-out ends the wait, not the job";
                EXPECT_EQ (pools->getNumListedJobs(), 0);
                job->goOn.signal();
            }
            pools.reset();
        }

        EXPECT_TRUE (job->ended.load()) << "case " << (int) stop << ": the stop returned before the job ended";
        EXPECT_TRUE (job->ranAsCurrentJob.load()) << "case " << (int) stop;
        EXPECT_EQ (job.use_count(), 1) << "case " << (int) stop << ": the pools let go of the job";
    }
}

// Jobs that honour the request to exit end a stop at once: one waiting for a minute and one that asks
// to run again and again. Only a stop that failed to reach them would take the minute, or for ever.
TEST_F (ThreadPools, JobsThatHonourAStopEndItPromptly)
{
    class Repeating : public QXVThreadPoolJobBase
    {
    public:
        Repeating() : QXVThreadPoolJobBase ("Repeating", Type::PrimaryAction) {}
        JobStatus runJob() override
        {
            ++runs;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            return jobNeedsRunningAgain;
        }
        std::atomic<int> runs { 0 };
    };
    class Waiting : public QXVThreadPoolJobBase
    {
    public:
        Waiting() : QXVThreadPoolJobBase ("Waiting", Type::PrimaryAction) {}
        JobStatus runJob() override
        {
            started.signal();
            waitUnlessStopped (60000);
            return jobHasFinished;
        }
        juce::WaitableEvent started { true };
    };

    for (const bool deletePool : { false, true })
    {
        auto pool = std::make_unique<QXVThreadPool> (2, "Test");
        Repeating repeating;
        Waiting waiting;
        ASSERT_TRUE (pool->addJob (&repeating));
        ASSERT_TRUE (pool->addJob (&waiting));
        EXPECT_FALSE (pool->addJob (&waiting)) << "a job held by a pool is not queued twice";
        ASSERT_TRUE (waiting.started.wait (20000));
        ASSERT_TRUE (orbitone::test::waitUntil ([&] { return repeating.runs.load() > 3; }, 20000)) << "it runs again while not stopped";

        const auto start = std::chrono::steady_clock::now();
        if (deletePool)
            pool.reset();
        else
            EXPECT_TRUE (pool->removeAllJobs (true, -1));
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (30)) << (deletePool ? "deleting" : "removing");

        if (pool != nullptr)
        {
            EXPECT_EQ (pool->getNumJobs(), 0);
            const auto runs = repeating.runs.load();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            EXPECT_EQ (repeating.runs.load(), runs) << "a stopped job does not run again";
        }
    }
}
