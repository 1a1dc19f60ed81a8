#include "DiskTestHelpers.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVThreadPool.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "support/HeldFileLock.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orbitone::test::disk;

namespace
{
const juce::String FIRST_START_TEXT = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "\r\n"
                                      "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>\r\n";

class GlobalInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSupportFolder();
        QXVLogger::getLogFile().create();
    }
    void TearDown() override
    {
        QXVSafeFileWriter::injectWriteError (0);
        removeSupportFolder();
    }

    static juce::File settingsFile() { return QXVFolderManager::getAppFolder().getChildFile ("global.settings"); }

    static void writeSettings (const juce::String& text) { ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, "\r\n")); }

    static ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_ino;
    }

    static juce::ValueTree readBack() { return juce::ValueTree::fromXml (settingsFile().loadFileAsString()); }
};
} // namespace

TEST_F (GlobalInfo, FirstStartWritesTheFourDefaultsExactly)
{
    QXVGlobalInfo info (nullptr);
    EXPECT_EQ (info.getGlobalSettingsFile(), settingsFile());
    EXPECT_EQ (settingsFile().loadFileAsString(), FIRST_START_TEXT);
    EXPECT_TRUE (readLogLines().isEmpty()) << "a missing file is not an error";
}

TEST_F (GlobalInfo, PluginStartAddsTheLogLevelOnAWrappedLine)
{
    {
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    }
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"\r\n"
                                  "             LOG_LEVEL=\"2\""))
        << text;
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
}

TEST_F (GlobalInfo, ACompleteFileIsLeftByteForByteAndInodeUnchanged)
{
    const juce::String stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GLOBAL_INFO ENABLE_OPEN_GL=\"1\" CRASH_LOG=\"0\" "
                                "FRAME_RATE_INDEX=\"0\" TOOLTIP_STATE=\"0\" EDITOR_SCALE_FACTOR=\"1.25\"/>\n";
    settingsFile().replaceWithText (stored, false, false, "\n");
    const auto inode = inodeOf (settingsFile());

    {
        QXVGlobalInfo info (nullptr);
        EXPECT_FALSE ((bool) info.getSetting ("TOOLTIP_STATE", true));
        EXPECT_TRUE ((bool) info.getSetting ("ENABLE_OPEN_GL", false));
        EXPECT_EQ ((double) info.getSetting ("EDITOR_SCALE_FACTOR", 0.0), 1.25);
        EXPECT_DOUBLE_EQ (info.getFrameRateIntervalMilliseconds(), 66.66666666666667);

        // Re-storing what is there, even as another type with the same text, writes nothing.
        info.setSetting ("ENABLE_OPEN_GL", true);
        info.setSetting ("FRAME_RATE_INDEX", 0);
        info.setDefaultSetting ("EDITOR_SCALE_FACTOR", 2.0);
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), stored);
    EXPECT_EQ (inodeOf (settingsFile()), inode);
}

TEST_F (GlobalInfo, StoredValuesSurviveANewInstance)
{
    {
        QXVGlobalInfo info (nullptr);
        info.setSetting ("EDITOR_SCALE_FACTOR", 1.5);
        info.setSetting ("TOOLTIP_STATE", false);
        info.setSetting ("STANDALONE_TEST_SAMPLE_PATH_ID", "/tmp/a sample.wav");
    }
    QXVGlobalInfo info (nullptr);
    EXPECT_EQ ((double) info.getSetting ("EDITOR_SCALE_FACTOR", 0.0), 1.5);
    EXPECT_FALSE ((bool) info.getSetting ("TOOLTIP_STATE", true));
    EXPECT_EQ (info.getSetting ("STANDALONE_TEST_SAMPLE_PATH_ID", "").toString(), "/tmp/a sample.wav");
    EXPECT_EQ (info.getSetting ("ABSENT", "fallback").toString(), "fallback");
}

TEST_F (GlobalInfo, ADamagedFileIsKeptBesideTheDefaultsItIsReplacedBy)
{
    const auto nested = juce::String::repeatedString ("<a>", 100000);
    const juce::String cases[] = {
        "",
        "not xml at all",
        "<GLOBAL_INFO TOOLTIP_STATE=\"0\" <broken/>",
        "<GLOBAL_INFO TOOLTIP_STATE=\"0\">" + nested,
        "<!DOCTYPE GLOBAL_INFO SYSTEM \"/dev/zero\"><GLOBAL_INFO TOOLTIP_STATE=\"&x;\"/>",
    };
    const auto damaged = settingsFile().getSiblingFile ("global.settings.damaged");
    const auto path = settingsFile().getFullPathName().toStdString();

    for (const auto& broken : cases)
    {
        SCOPED_TRACE (broken.substring (0, 60).toStdString());
        QXVLogger::getLogFile().replaceWithText ({});
        damaged.replaceWithText ("an older damaged file");
        settingsFile().replaceWithText (broken);

        QXVGlobalInfo info (nullptr);
        EXPECT_EQ (settingsFile().loadFileAsString(), FIRST_START_TEXT);
        EXPECT_EQ (damaged.loadFileAsString(), broken) << "the damaged file is kept, replacing an older one";

        const auto lines = readLogLines();
        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
        const auto error = parseLogLine (lines[0]);
        ASSERT_TRUE (error.has_value()) << lines[0];
        EXPECT_EQ (error->label, "ERROR");
        EXPECT_FALSE (error->instanceID.has_value());
        EXPECT_EQ (error->text, "Failed to parse global.settings file. path=" + path);
        EXPECT_EQ (countLogLinesWithText (lines, "The damaged settings file was kept as " + path + ".damaged"), 1);
    }
}

TEST_F (GlobalInfo, FrameRateFollowsTheIndexAndStaysInsideTheTable)
{
    struct Case
    {
        juce::var index;
        double hz;
        double intervalMs;
    };
    const Case cases[] = {
        { 0, 15.0, 66.66666666666667 }, { 1, 30.0, 33.333333333333336 }, { 2, 60.0, 16.666666666666668 },
        { 3, 60.0, 16.666666666666668 }, { -1, 60.0, 16.666666666666668 }, { 1000000, 60.0, 16.666666666666668 },
        { "1", 30.0, 33.333333333333336 }, { "fast", 15.0, 66.66666666666667 },
    };

    QXVGlobalInfo info (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index.toString().toStdString());
        info.setSetting ("FRAME_RATE_INDEX", c.index);
        EXPECT_EQ (info.getFrameRateIntervalHz(), c.hz);
        EXPECT_EQ (info.getFrameRateIntervalMilliseconds(), c.intervalMs);
    }

    // A child tree's property of the same name is not the setting.
    info.setSetting ("FRAME_RATE_INDEX", 1);
    juce::ValueTree child ("CHILD");
    info.getGlobalValueTree().appendChild (child, nullptr);
    child.setProperty ("FRAME_RATE_INDEX", 0, nullptr);
    EXPECT_EQ (info.getFrameRateIntervalHz(), 30.0);

    // A hand-edited file with an index outside the table loads as the highest rate.
    writeSettings ("<GLOBAL_INFO FRAME_RATE_INDEX=\"7\"/>");
    info.loadFromDisk();
    EXPECT_EQ (info.getFrameRateIntervalHz(), 60.0);
}

TEST_F (GlobalInfo, ASaveKeepsWhatAnotherInstanceChangedMeanwhile)
{
    QXVGlobalInfo first (nullptr);
    QXVGlobalInfo second (nullptr);

    second.setSetting ("TOOLTIP_STATE", false);
    first.setSetting ("EDITOR_SCALE_FACTOR", 1.75);
    second.setSetting ("LAST_KNOWN_VERSION", "1.3.0");
    first.setSetting ("ENABLE_OPEN_GL", true);

    const auto onDisk = readBack();
    EXPECT_FALSE ((bool) onDisk.getProperty ("TOOLTIP_STATE"));
    EXPECT_EQ ((double) onDisk.getProperty ("EDITOR_SCALE_FACTOR"), 1.75);
    EXPECT_EQ (onDisk.getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0");
    EXPECT_TRUE ((bool) onDisk.getProperty ("ENABLE_OPEN_GL"));

    // Each instance shows the other's values only after it reloads (as an editor does when it opens).
    EXPECT_TRUE ((bool) first.getSetting ("TOOLTIP_STATE", true));
    first.loadFromDisk();
    EXPECT_FALSE ((bool) first.getSetting ("TOOLTIP_STATE", true));

    // A key changed again by the instance that changed it before still wins.
    first.setSetting ("TOOLTIP_STATE", true);
    second.setSetting ("EDITOR_SCALE_FACTOR", 0.5);
    EXPECT_TRUE ((bool) readBack().getProperty ("TOOLTIP_STATE"));
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 0.5);
}

// Storing the value a key holds (also as another type with the same text, true over a loaded "1")
// writes nothing, and leaves nothing waiting for a save either: a later load takes what another
// instance wrote meanwhile.
TEST_F (GlobalInfo, StoringTheValueAKeyHoldsLeavesTheNextLoadFreeToTakeTheFiles)
{
    QXVGlobalInfo info (nullptr);
    info.setSetting ("EDITOR_SCALE_FACTOR", 1.25);
    info.loadFromDisk(); // the key now holds the file's text "1.25"
    ASSERT_TRUE (info.getSetting ("EDITOR_SCALE_FACTOR", {}).isString());
    const auto written = settingsFile().getLastModificationTime();
    const auto inode = inodeOf (settingsFile());

    info.setSetting ("EDITOR_SCALE_FACTOR", 1.25);
    info.setSetting ("TOOLTIP_STATE", true);
    EXPECT_EQ (inodeOf (settingsFile()), inode) << "an unchanged value was written";
    EXPECT_EQ (settingsFile().getLastModificationTime(), written);

    {
        QXVGlobalInfo other (nullptr);
        other.setSetting ("EDITOR_SCALE_FACTOR", 0.75);
        other.setSetting ("TOOLTIP_STATE", false);
    }
    info.loadFromDisk();
    EXPECT_EQ ((double) info.getSetting ("EDITOR_SCALE_FACTOR", 0.0), 0.75);
    EXPECT_FALSE ((bool) info.getSetting ("TOOLTIP_STATE", true));
}

TEST_F (GlobalInfo, ARootElementOfAnotherNameIsKept)
{
    writeSettings ("<OTHER_ROOT TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"1\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>");
    QXVGlobalInfo info (nullptr);
    info.setSetting ("ONBOARDING_FLOW_COMPLETED", true);
    EXPECT_EQ (readBack().getType().toString(), "OTHER_ROOT");
    EXPECT_TRUE ((bool) readBack().getProperty ("ONBOARDING_FLOW_COMPLETED"));
}

TEST_F (GlobalInfo, DeveloperFeaturesExistOnlyInDeveloperMode)
{
    {
        QXVGlobalInfo info (nullptr);
        const auto before = settingsFile().loadFileAsString();
        EXPECT_FALSE (info.isDevFeaturesModeOn());
        info.setDevFeatureValue ("PROCESSOR_PROFILING", true);
        EXPECT_FALSE (info.hasDevFeature ("PROCESSOR_PROFILING"));
        EXPECT_FALSE (info.getDevFeatureValue ("PROCESSOR_PROFILING"));
        EXPECT_EQ (settingsFile().loadFileAsString(), before);

        // The mode is read only when loading.
        info.setSetting ("DEV_FEATURES_MODE", true);
        EXPECT_FALSE (info.isDevFeaturesModeOn());
        info.loadFromDisk();
        EXPECT_TRUE (info.isDevFeaturesModeOn());
    }

    QXVGlobalInfo info (nullptr);
    EXPECT_TRUE (info.isDevFeaturesModeOn());
    EXPECT_TRUE (info.getGlobalValueTree().getChildWithName ("DEV_FEATURES_VALUE_TREE").isValid());
    EXPECT_FALSE (readBack().getChildWithName ("DEV_FEATURES_VALUE_TREE").isValid()) << "creating the child does not save";
    EXPECT_FALSE (info.hasDevFeature ("PROCESSOR_PROFILING"));

    info.setDevFeatureValue ("PROCESSOR_PROFILING", true);
    EXPECT_TRUE (info.hasDevFeature ("PROCESSOR_PROFILING"));
    EXPECT_TRUE (info.getDevFeatureValue ("PROCESSOR_PROFILING"));
    EXPECT_TRUE ((bool) readBack().getChildWithName ("DEV_FEATURES_VALUE_TREE").getProperty ("PROCESSOR_PROFILING"));

    info.setDevFeatureValue ("PLAY_STANDALONE_TEST_SAMPLE", false);
    info.setDevFeatureValue ("PROCESSOR_PROFILING", false);
    const auto features = readBack().getChildWithName ("DEV_FEATURES_VALUE_TREE");
    EXPECT_FALSE ((bool) features.getProperty ("PROCESSOR_PROFILING", true));
    EXPECT_TRUE (features.hasProperty ("PLAY_STANDALONE_TEST_SAMPLE"));
}

// Every change of a setting saves: a failing save tells the user its cause once, in the log and in
// one card, and again only after a save has succeeded in between.
TEST_F (GlobalInfo, AFailedSaveTellsTheUserItsCauseOnceUntilASaveSucceeds)
{
    const auto path = settingsFile().getFullPathName();
    struct Case
    {
        const char* label;
        int error;
        juce::String title, body, logged;
    };
    const Case cases[] = {
        { "a full disk", ENOSPC, "Settings not saved",
          "There is not enough space on the disk to save your settings. Free some space, and change a setting again to save them.",
          "the disk is full" },
        { "a full quota", EDQUOT, "Settings not saved", {}, "the disk is full" },
        { "no permission", EACCES, "Incorrect file permissions", "Please create or add write access permissions to:\n" + path,
          "permission denied" },
        { "a device error", EIO, "Settings not saved", "Your settings could not be written to:\n" + path, "cannot be written" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        removeSupportFolder();
        QXVLogger::getLogFile().create();
        OrbitoneAudioProcessor processor;
        auto* issues = processor.getActionableIssueManager();
        ASSERT_EQ (issues->getNumIssues(), 0);
        int popups = 0;
        QXVMessageListener listener (&processor);
        listener.onMessage = [&popups] (const QXVMessage*) { ++popups; };
        listener.listenToMessage ("SHOW_ACTIONABLE_ISSUE_POPUP");
        auto* settings = processor.getGlobalInfo();
        const auto onDisk = settingsFile().loadFileAsString();
        const auto logged = "Settings not saved (" + c.logged + "): " + path;

        QXVSafeFileWriter::injectWriteError (c.error);
        for (const int rate : { 0, 1, 0 })
            settings->setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, rate);
        QXVSafeFileWriter::injectWriteError (0);
        orbitone::test::pumpMessages (20);

        const auto queued = issues->getAllIssues();
        ASSERT_EQ (queued.size(), 1u) << "one card for three failed saves";
        EXPECT_EQ (queued.front()->getMessageToUser(), c.title);
        if (c.body.isNotEmpty())
            EXPECT_EQ (queued.front()->getSubMessageToUser(), c.body);
        EXPECT_EQ (popups, 1);
        EXPECT_EQ (countLogLinesWithText (readLogLines(), logged.toStdString()), 1);
        EXPECT_EQ (settingsFile().loadFileAsString(), onDisk) << "the old file stays whole";

        // A good save writes what the failed ones could not; the next failure is told again.
        settings->setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false);
        EXPECT_EQ ((int) readBack()[QXVGlobalInfoDefines::FRAME_RATE_INDEX], 0);
        issues->popActionableIssue (queued.front());
        QXVSafeFileWriter::injectWriteError (c.error);
        settings->setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true);
        QXVSafeFileWriter::injectWriteError (0);
        EXPECT_EQ (issues->getNumIssues(), 1);
        EXPECT_EQ (countLogLinesWithText (readLogLines(), logged.toStdString()), 2);
    }
}

// At a first start the defaults are saved before the plug-in has a notification queue: the failure
// is told by the first failing save that can, still while the plug-in loads.
TEST_F (GlobalInfo, AFullDiskAtFirstStartIsToldAsThePluginLoads)
{
    QXVSafeFileWriter::injectWriteError (ENOSPC);
    OrbitoneAudioProcessor processor;
    QXVSafeFileWriter::injectWriteError (0);
    const auto queued = processor.getActionableIssueManager()->getAllIssues();
    ASSERT_EQ (queued.size(), 1u);
    EXPECT_EQ (queued.front()->getMessageToUser(), "Settings not saved");
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_EQ (countLogLinesWithText (readLogLines(), "Settings not saved (the disk is full): " + settingsFile().getFullPathName().toStdString()), 1);
}

TEST_F (GlobalInfo, ListenersOfTheLiveTreeStayAttachedAcrossReloads)
{
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { keys.add (key.toString()); }
        juce::StringArray keys;
    } counter;

    QXVGlobalInfo info (nullptr);
    info.getGlobalValueTree().addListener (&counter);
    info.loadFromDisk();
    info.setSetting ("STANDALONE_TEST_SAMPLE_PATH_ID", "/x.wav");
    EXPECT_EQ (counter.keys.joinIntoString (","), "STANDALONE_TEST_SAMPLE_PATH_ID");
    info.getGlobalValueTree().removeListener (&counter);

    EXPECT_FALSE (info.isPointingToStaging());
    writeSettings ("<GLOBAL_INFO POINT_TO_STAGING=\"1\"/>");
    info.loadFromDisk();
    EXPECT_TRUE (info.isPointingToStaging());
}

namespace
{
// Whether a descriptor of this process has the file open.
bool isOpenHere (const juce::File& file)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getLinkedTarget() == file)
            return true;
    return false;
}

juce::File lockFileOf (const juce::File& settings) { return settings.getSiblingFile ("global.settings.lock"); }
juce::File waitingMarkOf (const juce::File& settings) { return settings.getSiblingFile ("global.settings.waiting"); }

// A call on a thread of its own, as the update check saves on a pool thread.
class OnAnotherThread
{
public:
    explicit OnAnotherThread (std::function<void()> call)
        : mDone (std::async (std::launch::async, [this, call = std::move (call)] {
              mThread = std::this_thread::get_id();
              call();
          }))
    {
        orbitone::test::waitUntil ([this] { return mThread.load() != std::thread::id(); }, 30000);
    }
    ~OnAnotherThread() { wait(); }

    std::thread::id getThread() const { return mThread; }
    bool hasReturned() const { return mDone.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }
    void wait()
    {
        if (mDone.valid())
            mDone.get();
    }

private:
    std::atomic<std::thread::id> mThread {};
    std::future<void> mDone;
};

// Whether the call is seen waiting for the settings lock: the lock file open, and the call not yet
// returned after that.
bool waitsForTheLock (const OnAnotherThread& save, const juce::File& lockFile)
{
    bool waits = false;
    orbitone::test::waitUntil ([&] {
        const bool returned = save.hasReturned();
        waits = isOpenHere (lockFile) && ! save.hasReturned();
        return waits || returned;
    }, 30000);
    return waits;
}

long voluntarySwitchesOfThisThread()
{
    rusage usage {};
    ::getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The file steps each thread makes (flushes, renames, tries of a lock), as the writer's seam tells
// them; each flush lasts syncMilliseconds, as on a slow or busy disk.
class StepWatch
{
public:
    explicit StepWatch (int syncMilliseconds = 0)
    {
        QXVSafeFileWriter::setStepObserver ([this, syncMilliseconds] (const juce::String& step, const juce::String&) {
            if (step.startsWith ("sync"))
                std::this_thread::sleep_for (std::chrono::milliseconds (syncMilliseconds));
            const std::lock_guard<std::mutex> lock (mLock);
            mSteps.emplace_back (std::this_thread::get_id(), step);
        });
    }
    ~StepWatch() { QXVSafeFileWriter::setStepObserver (nullptr); }

    // The system hands a finished thread's id to the next thread it starts.
    void forget()
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mSteps.clear();
    }

    int count (std::thread::id thread, const juce::String& step) const
    {
        const std::lock_guard<std::mutex> lock (mLock);
        return (int) std::count (mSteps.begin(), mSteps.end(), std::make_pair (thread, step));
    }
    // A waiting save makes one exclusive try a round, on the waiting mark or on the lock, and one
    // more as its bound ends.
    int exclusiveTries (std::thread::id thread) const { return count (thread, "lock"); }

    StepWatch (const StepWatch&) = delete;
    StepWatch& operator= (const StepWatch&) = delete;

private:
    mutable std::mutex mLock;
    std::vector<std::pair<std::thread::id, juce::String>> mSteps;
};

// The most exclusive tries one bounded wait makes: a round every LOCK_RETRY_MILLISECONDS at the
// soonest, until the bound, and the last try. A busy machine only makes fewer.
constexpr int TRIES_IN_ONE_BOUND = QXVGlobalInfo::LOCK_WAIT_MILLISECONDS / QXVGlobalInfo::LOCK_RETRY_MILLISECONDS + 2;

int countLoggedLines (const juce::String& text)
{
    int told = 0;
    for (const auto& line : readLogLines())
        told += line.contains (text) ? 1 : 0;
    return told;
}
} // namespace

// Another process holds the settings lock and never lets it go (a frozen host, a hung network
// home), and a third one is marked waiting for its turn and never takes it (a stopped host). A save
// waits one bound in all, for the turn and for the lock together, then writes without the lock and
// says so once in the log; later saves try once. A thread that only reads a setting meanwhile is not
// held up by the wait, nor by the file I/O.
TEST_F (GlobalInfo, ALockAnotherProcessKeepsBoundsTheSaveOnceAndHoldsUpNoReader)
{
    QXVGlobalInfo info (nullptr);
    orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
    orbitone::test::HeldFileLock stoppedWaiter (waitingMarkOf (settingsFile()), LOCK_SH);
    ASSERT_TRUE (holder.isHeld() && stoppedWaiter.isHeld());
    StepWatch steps;

    OnAnotherThread update ([&] { info.setSetting ("LAST_KNOWN_VERSION", "1.3.0"); });
    const bool saverWaits = waitsForTheLock (update, lockFileOf (settingsFile()));

    // A reader meanwhile neither blocks (a thread that waits for a lock gives up the processor of its
    // own accord; one the machine merely holds up does not) nor reads an older value.
    auto read = std::async (std::launch::async, [&] {
        const auto switchesBefore = voluntarySwitchesOfThisThread();
        const auto value = info.getSetting ("LAST_KNOWN_VERSION", {}).toString();
        return std::make_pair (value, voluntarySwitchesOfThisThread() - switchesBefore);
    });
    const bool readerReturned = read.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    const bool saverReturned = orbitone::test::waitUntil ([&] { return update.hasReturned(); }, 30000);
    // A save still in an untimed wait goes on once the lock is free, so the test ends either way.
    if (! readerReturned || ! saverReturned)
        holder.release();
    update.wait();

    EXPECT_TRUE (saverWaits) << "the save did not wait for the lock";
    ASSERT_TRUE (readerReturned) << "a reader waited for the save";
    ASSERT_TRUE (saverReturned) << "the save waited for as long as the other process held the lock";
    const auto [value, blocked] = read.get();
    EXPECT_EQ (value, "1.3.0");
    EXPECT_EQ (blocked, 0) << "the reader waited for a lock the save held";
    // Nothing stops it, so it waits out its bound once: the tries of one bound, and more than a few.
    const auto tries = steps.exclusiveTries (update.getThread());
    EXPECT_LE (tries, TRIES_IN_ONE_BOUND) << "the save waited more than one bound";
    EXPECT_GT (tries, 2) << "the save did not wait";

    // Saved without the lock, and a later save tries once; the log tells once.
    steps.forget();
    OnAnotherThread later ([&] { info.setSetting ("EDITOR_SCALE_FACTOR", 1.5); });
    later.wait();
    EXPECT_LE (steps.exclusiveTries (later.getThread()), 2) << "a later save waited for the lock again";
    EXPECT_TRUE (holder.isStillHeld());
    EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0");
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 1.5);
    EXPECT_EQ (countLoggedLines ("Another process holds the settings lock"), 1);
}

// The update check's save waits for a lock another process holds, and the instance closes: the stop
// ends that wait, and nothing more. A later save that meets the lock taken waits for its turn again,
// and writes under the lock once the other process lets it go.
TEST_F (GlobalInfo, AStopEndsItsOwnWaitAndLaterSavesStillWaitForTheLock)
{
    QXVGlobalInfo info (nullptr);
    StepWatch steps;
    {
        orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
        ASSERT_TRUE (holder.isHeld());
        struct SaveJob : QXVThreadPoolJobBase
        {
            explicit SaveJob (QXVGlobalInfo& settings) : QXVThreadPoolJobBase ("Save", QXVThreadPoolType::PrimaryAction), info (settings) {}
            JobStatus runJob() override
            {
                info.setSetting ("LAST_KNOWN_VERSION", "1.3.0");
                return jobHasFinished;
            }
            QXVGlobalInfo& info;
        } job (info);
        QXVThreadPool pool (1, "Update");
        ASSERT_TRUE (pool.addJob (&job));
        ASSERT_TRUE (orbitone::test::waitUntil ([&] { return job.isRunning() && isOpenHere (lockFileOf (settingsFile())); }, 30000));
        ASSERT_TRUE (pool.removeAllJobs (true, 30000)) << "the stop did not end the save's wait";
        EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0") << "saved without the lock";
        EXPECT_EQ (countLoggedLines ("A stop ended the wait for the settings lock"), 1);
    }

    orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
    ASSERT_TRUE (holder.isHeld());
    steps.forget();
    OnAnotherThread later ([&] { info.setSetting ("EDITOR_SCALE_FACTOR", 1.5); });
    orbitone::test::waitUntil ([&] { return later.hasReturned() || steps.exclusiveTries (later.getThread()) >= 3; }, 30000);
    const bool waited = ! later.hasReturned();
    holder.release();
    later.wait();
    EXPECT_TRUE (waited) << "after a stop, a later save no longer waited for the lock";
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 1.5);
    EXPECT_EQ (countLoggedLines ("Another process holds the settings lock"), 0) << "the later save went on without the lock";
}

// While its own process keeps asking for saves (a corner drag saves at each step), a save on another
// thread writes once and returns: it holds the lock for one read-merge-write, not from one pass to
// the next.
TEST_F (GlobalInfo, ASaveWritesOnceWhileItsProcessKeepsAskingForSaves)
{
    QXVGlobalInfo pool (nullptr);
    QXVGlobalInfo editor (nullptr);
    StepWatch steps (40);

    OnAnotherThread update ([&] { pool.setSetting ("LAST_KNOWN_VERSION", "1.3.0"); });
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return update.hasReturned() || steps.count (update.getThread(), "lock") > 0; }, 30000));
    // The drag goes on until the save returns, or has shown the fault.
    for (int step = 0; ! update.hasReturned() && steps.count (update.getThread(), "rename") < 3; ++step)
        editor.setSetting ("EDITOR_SCALE_FACTOR", 0.5 + 0.1 * (step % 10));
    update.wait();

    EXPECT_EQ (steps.count (update.getThread(), "rename"), 1) << "the save wrote again for the drag";
    EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0");
}

// Two instances set one key differently while a save waits for the lock, and no settings file is
// there yet: the later set is written, and stays when the first instance saves again.
TEST_F (GlobalInfo, AKeyTwoInstancesSetWhileASaveWaitsKeepsTheLaterValue)
{
    QXVGlobalInfo first (nullptr);
    QXVGlobalInfo second (nullptr);
    ASSERT_TRUE (settingsFile().deleteFile());
    {
        orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
        ASSERT_TRUE (holder.isHeld());
        OnAnotherThread update ([&] { first.setSetting ("EDITOR_SCALE_FACTOR", 1.5); });
        ASSERT_TRUE (waitsForTheLock (update, lockFileOf (settingsFile())));
        second.setSetting ("EDITOR_SCALE_FACTOR", 0.75);
        ASSERT_FALSE (update.hasReturned()) << "the two sets were not written together";
        holder.release();
    }
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 0.75);
    first.setSetting ("TOOLTIP_STATE", false);
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 0.75) << "the first instance wrote its older value back";
    EXPECT_FALSE ((bool) readBack().getProperty ("TOOLTIP_STATE"));
}

// The update check sets a version on its pool thread while another process holds the settings lock,
// and an editor of the same instance opens (a load) while that save waits: the load shows what the
// file holds, and the value just set stays, in memory, in the file the waiting save writes and after
// a later save.
TEST_F (GlobalInfo, ALockAnotherProcessKeepsMakesNoLoadForgetASetWhoseSaveWaits)
{
    QXVGlobalInfo info (nullptr);
    orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
    ASSERT_TRUE (holder.isHeld());
    // Another process's change.
    writeSettings ("<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\" EDITOR_SCALE_FACTOR=\"1.25\"/>");

    OnAnotherThread update ([&] { info.setSetting ("LAST_KNOWN_VERSION", "1.3.0"); });
    ASSERT_TRUE (waitsForTheLock (update, lockFileOf (settingsFile())));
    info.loadFromDisk();
    const bool loadedWhileTheSaveWaited = ! update.hasReturned();
    holder.release();
    update.wait();

    ASSERT_TRUE (loadedWhileTheSaveWaited) << "the load did not overlap the save";
    EXPECT_EQ (info.getSetting ("LAST_KNOWN_VERSION", {}).toString(), "1.3.0") << "in memory";
    EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0") << "on disk";
    info.setSetting ("TOOLTIP_STATE", false);
    EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0") << "after a later save";
    EXPECT_EQ ((double) info.getSetting ("EDITOR_SCALE_FACTOR", 0.0), 1.25) << "the load showed the file";
    EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 1.25);
}

// While a save on another thread waits for another process's hold on the settings lock, a save on
// the message thread (a window size, a menu toggle) returns before that wait is over, for the same
// instance or another. The waiting save writes its change too, also when its instance is deleted
// before that.
TEST_F (GlobalInfo, ALockAnotherProcessKeepsHoldsUpNoMessageThreadSaveBehindAnotherThreadsWait)
{
    enum class MessageSide
    {
        SameInstance,
        AnotherInstance,
        AnotherInstanceDeletedMeanwhile
    };
    for (const auto side : { MessageSide::SameInstance, MessageSide::AnotherInstance, MessageSide::AnotherInstanceDeletedMeanwhile })
    {
        SCOPED_TRACE ((int) side);
        removeSupportFolder();
        QXVLogger::getLogFile().create();
        auto pool = std::make_unique<QXVGlobalInfo> (nullptr);
        auto other = side == MessageSide::SameInstance ? nullptr : std::make_unique<QXVGlobalInfo> (nullptr);
        auto& editor = other != nullptr ? *other : *pool;
        orbitone::test::HeldFileLock holder (lockFileOf (settingsFile()));
        ASSERT_TRUE (holder.isHeld());

        OnAnotherThread update ([&] { pool->setSetting ("LAST_KNOWN_VERSION", "1.3.0"); });
        ASSERT_TRUE (waitsForTheLock (update, lockFileOf (settingsFile())));
        editor.setSetting ("EDITOR_SCALE_FACTOR", 1.75);
        const bool returnedWhileTheOtherWaited = ! update.hasReturned();
        if (side == MessageSide::AnotherInstanceDeletedMeanwhile)
            other.reset();
        holder.release();
        update.wait();

        EXPECT_TRUE (returnedWhileTheOtherWaited) << "the message thread's save waited for the other thread's wait";
        EXPECT_EQ ((double) readBack().getProperty ("EDITOR_SCALE_FACTOR"), 1.75);
        EXPECT_EQ (readBack().getProperty ("LAST_KNOWN_VERSION").toString(), "1.3.0");
        EXPECT_EQ ((double) pool->getSetting ("EDITOR_SCALE_FACTOR", 0.0), side == MessageSide::SameInstance ? 1.75 : 0.0);
    }
}


namespace
{
constexpr int kKeysPerWriter = 40;
// Each flush of a save lasts this long, as on a slow or busy disk: a save then holds the lock for
// two of them.
constexpr int kSlowSyncMilliseconds = 40;
const char* const kWriterVariable = "ORBITONE_SETTINGS_WRITER";
const char* const kWriterHomeVariable = "ORBITONE_SETTINGS_WRITER_HOME";

// Starts copies of this test program that run the named test in the role given, with the settings
// of this process.
std::vector<std::unique_ptr<juce::ChildProcess>> startCopies (const char* test, std::initializer_list<const char*> roles)
{
    // The test program itself (JUCE's own "current executable" is the library its code lives in).
    const auto executable = juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName();
    const juce::StringArray arguments { executable, juce::String ("--gtest_filter=") + test };
    ::setenv (kWriterHomeVariable, std::getenv ("XDG_CONFIG_HOME"), 1);
    std::vector<std::unique_ptr<juce::ChildProcess>> copies;
    for (const char* role : roles)
    {
        ::setenv (kWriterVariable, role, 1);
        copies.push_back (std::make_unique<juce::ChildProcess>());
        if (! copies.back()->start (arguments))
            copies.pop_back();
    }
    ::unsetenv (kWriterVariable);
    ::unsetenv (kWriterHomeVariable);
    return copies;
}

// The role this process runs a test in, or null in the parent; a copy takes the parent's settings.
const char* roleOfThisCopy()
{
    const char* role = std::getenv (kWriterVariable);
    if (role != nullptr)
        ::setenv ("XDG_CONFIG_HOME", std::getenv (kWriterHomeVariable), 1);
    return role;
}
} // namespace

// Run as the parent, this test starts copies of this program that run it as writers: each saves its
// own keys one by one into the same settings file while the others do the same. In one of them a
// second thread asks for a save every 10 ms meanwhile, as a corner drag does. No key is lost, the
// file always parses, and no call waits more than one bound or writes more than once: a process
// marked waiting gets its turn between any two writes of another.
TEST (MachineSettingsConcurrency, ProcessesSavingAtOnceLoseNoKeyAndTheFileAlwaysParses)
{
    if (const char* writer = roleOfThisCopy())
    {
        StepWatch steps (kSlowSyncMilliseconds);
        QXVGlobalInfo info (nullptr);
        const auto file = QXVFolderManager::getAppFolder().getChildFile ("global.settings");
        std::atomic<bool> keysSaved { false };
        std::thread drag;
        if (juce::String (writer).endsWith ("DRAGGING"))
            drag = std::thread ([&] {
                // Bounded, so that a save that writes for as long as the drag goes on ends too.
                for (int step = 0; ! keysSaved && step < 1000; ++step)
                {
                    info.setSetting ("EDITOR_SCALE_FACTOR", 0.5 + 0.1 * (step % 10));
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
            });
        const auto self = std::this_thread::get_id();
        int mostTries = 0, mostWrites = 0;
        for (int i = 0; i < kKeysPerWriter; ++i)
        {
            const auto tries = steps.exclusiveTries (self), writes = steps.count (self, "rename");
            info.setSetting (juce::Identifier (juce::String (writer) + "_" + juce::String (i)), i);
            mostTries = std::max (mostTries, steps.exclusiveTries (self) - tries);
            mostWrites = std::max (mostWrites, steps.count (self, "rename") - writes);
            ASSERT_NE (juce::XmlDocument::parse (file), nullptr) << "after save " << i;
        }
        keysSaved = true;
        if (drag.joinable())
            drag.join();
        std::cout << writer << ": most tries of one save " << mostTries << ", most writes " << mostWrites << std::endl;
        EXPECT_LE (mostTries, TRIES_IN_ONE_BOUND);
        EXPECT_LE (mostWrites, 1);
        return;
    }

    removeSupportFolder();
    auto writers = startCopies ("MachineSettingsConcurrency.Processes*", { "WRITER_A", "WRITER_B_DRAGGING" });
    ASSERT_EQ (writers.size(), 2u);

    juce::String outputs;
    for (auto& child : writers)
    {
        const bool finished = child->waitForProcessToFinish (240000);
        if (! finished)
            child->kill();
        const auto output = child->readAllProcessOutput();
        outputs << output.fromFirstOccurrenceOf ("WRITER_", true, false).upToFirstOccurrenceOf ("\n", true, false);
        ASSERT_TRUE (finished) << output;
        EXPECT_EQ (child->getExitCode(), 0u) << output;
    }
    for (const auto& line : readLogLines())
        if (line.contains ("settings lock"))
            outputs << line << "\n";

    const auto document = juce::XmlDocument::parse (QXVFolderManager::getAppFolder().getChildFile ("global.settings"));
    ASSERT_NE (document, nullptr);
    int missing = 0;
    for (const char* name : { "WRITER_A", "WRITER_B_DRAGGING" })
        for (int i = 0; i < kKeysPerWriter; ++i)
            if (document->getIntAttribute (juce::String (name) + "_" + juce::String (i), -1) != i)
                ++missing;
    EXPECT_EQ (missing, 0) << outputs;
    removeSupportFolder();
}

// A host exits without closing the plug-in while a save on another thread waits for a lock another
// process holds, and a key set meanwhile was left to that save. The exit ends without a crash, and
// both keys are on disk: the save ran out its bound and wrote before the host's statics went.
TEST (MachineSettingsConcurrency, AHostThatExitsWhileASaveWaitsLosesNoKey)
{
    if (roleOfThisCopy() != nullptr)
    {
        // Never deleted, as by a host that never closes the plug-in; kept reachable for leak checks.
        static QXVGlobalInfo* const info = new QXVGlobalInfo (nullptr);
        const auto lockFile = lockFileOf (QXVFolderManager::getAppFolder().getChildFile ("global.settings"));
        std::thread ([] { info->setSetting ("FROM_THE_UPDATE_CHECK", "1.3.0"); }).detach();
        if (! orbitone::test::waitUntil ([&] { return isOpenHere (lockFile); }, 30000))
            std::_Exit (3);
        info->setSetting ("FROM_THE_EDITOR", 1.5);
        orbitone::test::getTemporaryHome().deleteRecursively();
        std::exit (0);
    }

    // The defaults are stored first: the host's load saves nothing.
    removeSupportFolder();
    QXVGlobalInfo (nullptr);
    orbitone::test::HeldFileLock holder (lockFileOf (QXVFolderManager::getAppFolder().getChildFile ("global.settings")));
    ASSERT_TRUE (holder.isHeld());
    auto host = startCopies ("MachineSettingsConcurrency.AHostThatExits*", { "HOST" });
    ASSERT_EQ (host.size(), 1u);
    const bool finished = host.front()->waitForProcessToFinish (120000);
    if (! finished)
        host.front()->kill();
    const auto output = host.front()->readAllProcessOutput();
    ASSERT_TRUE (finished) << output;
    EXPECT_EQ (host.front()->getExitCode(), 0u) << output;

    const auto document = juce::XmlDocument::parse (QXVFolderManager::getAppFolder().getChildFile ("global.settings"));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("FROM_THE_UPDATE_CHECK"), "1.3.0");
    EXPECT_EQ (document->getDoubleAttribute ("FROM_THE_EDITOR"), 1.5);
    removeSupportFolder();
}
