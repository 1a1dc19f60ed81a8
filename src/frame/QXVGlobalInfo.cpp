#include "QXVGlobalInfo.h"

#include "QXVFolderManager.h"
#include "QXVGlobalInfoDefines.h"
#include "QXVGuardedXmlReader.h"
#include "QXVLogger.h"
#include "QXVSafeFileWriter.h"
#include "QXVStoredXmlWriter.h"
#include "QXVThreadPoolJobBase.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
// Serialises the read-merge-write between processes: every host process that runs the plug-in takes
// an exclusive lock on a file beside the settings for one read-merge-write. The system drops it if a
// process dies.
//
// The lock is tried, never waited for in the system, so that the wait has a bound and a stop ends
// it. Tries alone are unfair: a process that saves again and again takes the lock back within a
// moment of letting it go. So a save that finds the lock taken marks itself waiting (a shared lock
// on a second file), and a save lets every marked waiter have its turn before it tries the lock. One
// bound covers both: when it has passed, the lock is tried once more, and the save goes on without.
class SettingsFileLock
{
public:
    enum class Wait
    {
        None,
        RanOut,
        Stopped
    };

    // tryOnce: a save that does not wait, while another process is known to be stuck.
    SettingsFileLock (const juce::File& settingsFile, bool tryOnce)
    {
        // A link in the lock's place is not followed: the write then goes ahead without the lock.
        const auto lockFile = settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
        QXVSafeFileWriter::Result opened;
        mDescriptor = QXVSafeFileWriter::openForLocking (lockFile, opened);
        if (mDescriptor < 0)
            return;
        const auto markFile = settingsFile.getSiblingFile (settingsFile.getFileName() + ".waiting");
        const int mark = QXVSafeFileWriter::openForLocking (markFile, opened);

        // Looked up once: a host that exits without closing the plug-in tears down thread lookups
        // while this may still wait. A pool job asked to stop (its instance is closing) waits no longer.
        const auto* job = QXVThreadPoolJobBase::getCurrentThreadPoolJob();
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + (tryOnce ? 0.0 : (double) QXVGlobalInfo::LOCK_WAIT_MILLISECONDS);
        for (bool myTurn = false, marked = false;;)
        {
            const bool stopped = job != nullptr && job->shouldExit();
            const bool lastTry = stopped || juce::Time::getMillisecondCounterHiRes() >= deadline;
            if (! myTurn)
            {
                // Free for an exclusive lock: nobody is marked.
                mNobodyWaited = mark < 0 || QXVSafeFileWriter::tryLock (mark, LOCK_EX, markFile) || errno != EWOULDBLOCK;
                if (mNobodyWaited && mark >= 0)
                    ::flock (mark, LOCK_UN);
                myTurn = mNobodyWaited || lastTry;
            }
            if (myTurn)
            {
                mIsHeld = QXVSafeFileWriter::tryLock (mDescriptor, LOCK_EX, lockFile);
                // A file system that keeps no locks fails every try at once: the save goes on without.
                if (mIsHeld || errno != EWOULDBLOCK)
                    break;
                // A save that checks for waiters holds the mark exclusively for a moment: marked at a later try.
                if (! marked && mark >= 0)
                    marked = QXVSafeFileWriter::tryLock (mark, LOCK_SH, markFile);
            }
            if (lastTry)
            {
                mWait = stopped ? Wait::Stopped : Wait::RanOut;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (QXVGlobalInfo::LOCK_RETRY_MILLISECONDS));
        }
        if (mark >= 0)
            ::close (mark);
    }

    ~SettingsFileLock() { release(); }

    void release()
    {
        if (mDescriptor >= 0)
            ::close (mDescriptor); // closing lets the lock go
        mDescriptor = -1;
    }

    bool isHeld() const noexcept { return mIsHeld; }
    // Whether no other process was marked waiting when this one took its turn.
    bool nobodyWaited() const noexcept { return mNobodyWaited; }
    Wait howTheWaitEnded() const noexcept { return mWait; }

    SettingsFileLock (const SettingsFileLock&) = delete;
    SettingsFileLock& operator= (const SettingsFileLock&) = delete;

private:
    int mDescriptor = -1;
    bool mIsHeld = false;
    bool mNobodyWaited = false;
    Wait mWait = Wait::None;
};

// Far beyond the few keys the file holds. A file past them is set aside, not written back unchanged
// at every load.
constexpr QXVGuardedXmlReader::Limits SETTINGS_LIMITS { 1024 * 1024, 16, 1024, 1024, 4096, 64 * 1024 };

struct SettingsRead
{
    juce::ValueTree tree;
    bool damaged = false; // something is there, but no settings could be read from it
};

SettingsRead readSettingsTree (const juce::File& file)
{
    const auto read = QXVGuardedXmlReader::readFile (file, SETTINGS_LIMITS);
    if (read.document != nullptr)
        if (auto tree = QXVGuardedXmlReader::toValueTree (*read.document); tree.isValid())
            return { tree, false };
    return { {}, read.refusal != QXVGuardedXmlReader::Refusal::Missing };
}

juce::File damagedCopyOf (const juce::File& file) { return file.getSiblingFile (file.getFileName() + ".damaged"); }

// Reports a damaged settings file and moves it aside, over any older damaged one, so that the
// defaults written in its place do not destroy what a user may still want back. Called by the
// saving thread, with the file lock held when it could be taken.
void setAsideDamagedFile (const juce::File& file)
{
    // The settings load before the logger has made its folder: the report must not be lost.
    QXVFolderManager::val (QXVLogger::getLogFile().getParentDirectory(), true);
    QXVLogger::writeToLogStatic ("Failed to parse global.settings file. path=" + file.getFullPathName(), QXVLogLevel::ERROR_LEVEL);

    const auto damaged = damagedCopyOf (file);
    if (QXVSafeFileWriter::renameInFolder (file, damaged) == QXVSafeFileWriter::Result::Ok)
        QXVLogger::writeToLogStatic ("The damaged settings file was kept as " + damaged.getFullPathName(), QXVLogLevel::WARN_LEVEL);
    else
        QXVLogger::writeToLogStatic ("The damaged settings file could not be kept as " + damaged.getFullPathName(), QXVLogLevel::ERROR_LEVEL);
}
} // namespace

// The saves of this process, for every instance.
struct QXVGlobalInfo::Saves
{
    struct Pending
    {
        QXVGlobalInfo* owner = nullptr; // null once its instance is deleted: then its last snapshot
        Snapshot orphaned;
    };

    std::mutex lock; // never held across a wait or file I/O; an instance's lock is taken inside it
    std::condition_variable ended;
    // Instances whose changes the thread that waits for the file lock copies once it holds it.
    std::vector<Pending> pending;
    bool aSaveWaits = false;
    // Instances whose snapshots are being written now (one entry a save).
    std::vector<QXVGlobalInfo*> beingWritten;
    int underway = 0;
    // Another process kept the lock, or a waiter kept its turn, for a whole wait (a frozen or stopped
    // host): until a save finds both free again, saves try once and do not wait.
    bool anotherProcessStuck = false;
};

QXVGlobalInfo::Saves& QXVGlobalInfo::_saves()
{
    // Never destroyed, and the host's exit waits for the saves underway: a host may exit without
    // closing the plug-in while a save waits, and that save still writes what was asked of it.
    static auto& saves = *new Saves;
    [[maybe_unused]] static const bool exitWaits = std::atexit (_finishSavesAtExit) == 0;
    return saves;
}

void QXVGlobalInfo::_finishSavesAtExit()
{
    // As long as the rest of a wait and a write may take; the statics they use go after this.
    auto& saves = _saves();
    std::unique_lock<std::mutex> lock (saves.lock);
    saves.ended.wait_for (lock, std::chrono::milliseconds (2 * LOCK_WAIT_MILLISECONDS), [&saves] { return saves.underway == 0; });
}

QXVGlobalInfo::QXVGlobalInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mGlobalValueTree.addListener (this);
    loadFromDisk();

    setDefaultSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true);
    setDefaultSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, QXVGlobalInfoDefines::DEFAULT_FRAME_RATE_INDEX);
    setDefaultSetting (QXVGlobalInfoDefines::CRASH_LOG, false);
    setDefaultSetting (QXVGlobalInfoDefines::ENABLE_OPEN_GL, false);
}

QXVGlobalInfo::~QXVGlobalInfo()
{
    // A save this instance asked for and another thread has not copied yet is still written: that
    // thread takes a copy made here.
    auto& saves = _saves();
    {
        const std::lock_guard<std::mutex> lock (saves.lock);
        for (auto& entry : saves.pending)
            if (entry.owner == this)
            {
                entry.orphaned = _takeSnapshot();
                entry.owner = nullptr;
            }
        saves.beingWritten.erase (std::remove (saves.beingWritten.begin(), saves.beingWritten.end(), this), saves.beingWritten.end());
    }
    mGlobalValueTree.removeListener (this);
}

juce::File QXVGlobalInfo::getGlobalSettingsFile()
{
    return QXVFolderManager::getRootFolder().getChildFile ("Orbitone").getChildFile ("global.settings");
}

void QXVGlobalInfo::loadFromDisk()
{
    const auto file = getGlobalSettingsFile();

    // The file is read without the settings lock, which threads that only read a setting take. It may
    // not hold yet what this instance changed: what waits for a save (perhaps one that waits for the
    // file lock), or is changed or saved while the file is read. Those keys keep their values here.
    {
        const juce::ScopedLock lock (mLock);
        ++mLoadsUnderway;
        for (const auto& key : mChangedKeys)
            mKeysKeptByLoads.addIfNotAlreadyThere (key);
        for (const auto& key : mChangedDevFeatures)
            mDevFeaturesKeptByLoads.addIfNotAlreadyThere (key);
    }

    const bool exists = file.exists();
    const auto loaded = exists ? readSettingsTree (file) : SettingsRead {};

    {
        const juce::ScopedLock lock (mLock);
        if (loaded.tree.isValid())
        {
            auto tree = loaded.tree;
            for (const auto& key : mKeysKeptByLoads)
            {
                if (mGlobalValueTree.hasProperty (key))
                    tree.setProperty (key, mGlobalValueTree.getProperty (key), nullptr);
                else
                    tree.removeProperty (key, nullptr);
            }
            const auto features = mGlobalValueTree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
            for (const auto& key : mDevFeaturesKeptByLoads)
                if (features.hasProperty (key))
                    tree.getOrCreateChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE, nullptr)
                        .setProperty (key, features.getProperty (key), nullptr);

            // Assignment keeps this member's listeners and sends no property callbacks.
            mGlobalValueTree = tree;
        }

        if (--mLoadsUnderway == 0)
        {
            mKeysKeptByLoads.clear();
            mDevFeaturesKeptByLoads.clear();
        }

        if (exists && mGlobalValueTree.hasProperty (QXVGlobalInfoDefines::FRAME_RATE_INDEX))
            _updateFrameRate();

        if (mGlobalValueTree.hasProperty (QXVGlobalInfoDefines::DEV_FEATURES_MODE))
        {
            mDevFeaturesModeOn = (bool) mGlobalValueTree.getProperty (QXVGlobalInfoDefines::DEV_FEATURES_MODE);
            if (mDevFeaturesModeOn)
                mGlobalValueTree.getOrCreateChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE, nullptr);
        }
        else
        {
            mDevFeaturesModeOn = false;
        }
    }

    // Another process may have replaced a damaged file meanwhile: a save decides under the file
    // lock, and sets it aside when it still is.
    if (loaded.damaged)
        saveToDisk();
}

QXVGlobalInfo::Snapshot QXVGlobalInfo::_takeSnapshot() const
{
    const juce::ScopedLock lock (mLock);
    return { mGlobalValueTree.createCopy(), mChangedKeys, mChangedDevFeatures };
}

juce::ValueTree QXVGlobalInfo::_mergeWithFileOnDisk (const juce::File& file, const std::vector<Snapshot>& snapshots)
{
    auto read = readSettingsTree (file);
    if (read.damaged)
        setAsideDamagedFile (file);

    // Without a file to merge with, the first instance's whole tree is written: a copy, for the
    // snapshot is later compared with what its instance holds.
    auto merged = read.tree.isValid() ? read.tree : snapshots.front().tree.createCopy();

    // In the order the saves were asked for: a later change of a key wins.
    for (const auto& snapshot : snapshots)
    {
        for (const auto& key : snapshot.changedKeys)
        {
            if (snapshot.tree.hasProperty (key))
                merged.setProperty (key, snapshot.tree.getProperty (key), nullptr);
            else
                merged.removeProperty (key, nullptr);
        }

        const auto devFeatures = snapshot.tree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
        if (! devFeatures.isValid())
            continue;
        auto mergedFeatures = merged.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
        if (! mergedFeatures.isValid())
        {
            merged.appendChild (devFeatures.createCopy(), nullptr);
        }
        else
        {
            for (const auto& key : snapshot.changedDevFeatures)
                if (devFeatures.hasProperty (key))
                    mergedFeatures.setProperty (key, devFeatures.getProperty (key), nullptr);
        }
    }

    return merged;
}

void QXVGlobalInfo::saveToDisk()
{
    const auto file = getGlobalSettingsFile();
    QXVFolderManager::verifyReadWriteAccess (file);

    // A save asked for while another thread of this process waits for the file lock is left to that
    // thread, which copies every instance's changes only once it holds the lock: no thread waits for
    // another's wait. Otherwise each save waits for the lock itself, with no lock of this process
    // held, and writes once.
    auto& saves = _saves();
    bool tryOnce = false;
    {
        const std::lock_guard<std::mutex> lock (saves.lock);
        if (std::none_of (saves.pending.begin(), saves.pending.end(), [this] (const Saves::Pending& entry) { return entry.owner == this; }))
            saves.pending.push_back ({ this, {} });
        if (saves.aSaveWaits)
            return;
        saves.aSaveWaits = true;
        ++saves.underway;
        tryOnce = saves.anotherProcessStuck;
    }

    SettingsFileLock fileLock (file, tryOnce);

    std::vector<Snapshot> snapshots;
    std::vector<QXVGlobalInfo*> owners;
    {
        const std::lock_guard<std::mutex> lock (saves.lock);
        saves.aSaveWaits = false;
        // A stop ends its own wait, and says nothing of the other process.
        if (fileLock.isHeld() && fileLock.nobodyWaited())
            saves.anotherProcessStuck = false;
        else if (fileLock.howTheWaitEnded() == SettingsFileLock::Wait::RanOut)
            saves.anotherProcessStuck = true;
        for (auto& entry : saves.pending)
        {
            owners.push_back (entry.owner);
            snapshots.push_back (entry.owner != nullptr ? entry.owner->_takeSnapshot() : std::move (entry.orphaned));
            if (entry.owner != nullptr)
                saves.beingWritten.push_back (entry.owner);
        }
        saves.pending.clear();
    }

    if (! fileLock.isHeld() && fileLock.howTheWaitEnded() != SettingsFileLock::Wait::None)
    {
        // The settings load before the logger has made its folder: the note must not be lost.
        QXVFolderManager::val (QXVLogger::getLogFile().getParentDirectory(), true);
        const auto path = file.getSiblingFile (file.getFileName() + ".lock").getFullPathName();
        if (fileLock.howTheWaitEnded() == SettingsFileLock::Wait::Stopped)
            QXVLogger::writeToLogStaticOnce ("A stop ended the wait for the settings lock another process holds: settings are saved without it. path=" + path,
                                             QXVLogLevel::WARN_LEVEL);
        else
            QXVLogger::writeToLogStaticOnce ("Another process holds the settings lock: settings are saved without it. path=" + path, QXVLogLevel::WARN_LEVEL);
    }

    // What the next load could not read is not written: the file stays as it is, with the user's
    // settings, and the ones in memory last the session.
    const auto text = QXVStoredXmlWriter::toText (_mergeWithFileOnDisk (file, snapshots));
    const auto refusal = QXVStoredXmlWriter::check (text, SETTINGS_LIMITS);
    // A complete new file is renamed over the old one, so a reader in any process sees the old
    // settings or the new ones; a link in its place is replaced, never followed.
    const auto written = refusal == QXVGuardedXmlReader::Refusal::None ? QXVSafeFileWriter::replaceFileWithText (file, text) : QXVSafeFileWriter::Result::Failed;
    fileLock.release();

    bool isNewFailure = false;
    {
        const std::lock_guard<std::mutex> lock (saves.lock);
        for (size_t i = 0; i < owners.size(); ++i)
        {
            // An instance deleted meanwhile is told nothing; its failure is logged all the same.
            const auto found = std::find (saves.beingWritten.begin(), saves.beingWritten.end(), owners[i]);
            if (owners[i] == nullptr || found == saves.beingWritten.end())
            {
                isNewFailure = isNewFailure || written != QXVSafeFileWriter::Result::Ok;
                continue;
            }
            saves.beingWritten.erase (found);
            if (refusal == QXVGuardedXmlReader::Refusal::None)
                isNewFailure = owners[i]->_noteSaveOutcome (snapshots[i], written) || isNewFailure;
        }
    }

    if (refusal != QXVGuardedXmlReader::Refusal::None)
        QXVLogger::writeToLogStaticOnce ("global.settings not saved: it could not be read back (" + QXVGuardedXmlReader::describe (refusal)
                                             + "). path=" + file.getFullPathName(),
                                         QXVLogLevel::ERROR_LEVEL);
    else if (written != QXVSafeFileWriter::Result::Ok)
    {
        // Every change of a setting saves: the same failure is logged and shown once, not at each.
        if (isNewFailure)
            QXVLogger::writeToLogStatic ("Settings not saved (" + QXVSafeFileWriter::describe (written) + "): " + file.getFullPathName(),
                                         QXVLogLevel::ERROR_LEVEL);
        // Only this instance is sure to outlive the telling; another's failure is told by a later
        // save of its own.
        _tellSaveFailure (file, written);
    }

    {
        const std::lock_guard<std::mutex> lock (saves.lock);
        --saves.underway;
    }
    saves.ended.notify_all();
}

bool QXVGlobalInfo::_noteSaveOutcome (const Snapshot& snapshot, QXVSafeFileWriter::Result result)
{
    const juce::ScopedLock lock (mLock);
    if (result == QXVSafeFileWriter::Result::Ok)
    {
        _forgetSavedChanges (snapshot);
        mSaveFailure = QXVSafeFileWriter::Result::Ok;
        mSaveFailureTold = false;
        return false;
    }
    if (result == mSaveFailure)
        return false;
    mSaveFailure = result;
    mSaveFailureTold = false;
    return true;
}

void QXVGlobalInfo::_forgetSavedChanges (const Snapshot& snapshot)
{
    // A key changed again while the file was written stays to be saved.
    for (const auto& key : snapshot.changedKeys)
        if (mGlobalValueTree.getProperty (key) == snapshot.tree.getProperty (key)
            && mGlobalValueTree.hasProperty (key) == snapshot.tree.hasProperty (key))
            mChangedKeys.removeFirstMatchingValue (key);

    const auto features = mGlobalValueTree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
    const auto savedFeatures = snapshot.tree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
    for (const auto& key : snapshot.changedDevFeatures)
        if (features.getProperty (key) == savedFeatures.getProperty (key))
            mChangedDevFeatures.removeFirstMatchingValue (key);
}

void QXVGlobalInfo::_tellSaveFailure (const juce::File& file, QXVSafeFileWriter::Result result)
{
    // Without a support folder it may write, nothing can be saved, and the plug-in says so in a
    // notice of its own.
    const auto root = QXVFolderManager::getRootFolder();
    if (! root.isDirectory() || ::access (root.getFullPathName().toRawUTF8(), W_OK) != 0)
        return;

    // Marked told before the telling, so that a save on another thread does not tell it too.
    SaveFailureReporter reporter;
    {
        const juce::ScopedLock lock (mLock);
        if (mSaveFailure != result || mSaveFailureTold || mSaveFailureReporter == nullptr)
            return;
        reporter = mSaveFailureReporter;
        mSaveFailureTold = true;
    }
    if (reporter (file, result))
        return;
    const juce::ScopedLock lock (mLock);
    if (mSaveFailure == result)
        mSaveFailureTold = false;
}

void QXVGlobalInfo::setSaveFailureReporter (SaveFailureReporter reporter)
{
    const juce::ScopedLock lock (mLock);
    mSaveFailureReporter = std::move (reporter);
}

juce::var QXVGlobalInfo::getSetting (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const juce::ScopedLock lock (mLock);
    return mGlobalValueTree.getProperty (key, defaultValue);
}

bool QXVGlobalInfo::isPointingToStaging() const
{
    return (bool) getSetting (QXVGlobalInfoDefines::POINT_TO_STAGING, false);
}

void QXVGlobalInfo::setSetting (const juce::Identifier& key, const juce::var& value)
{
    bool changed = false;
    {
        const juce::ScopedLock lock (mLock);
        const auto previous = mGlobalValueTree.getProperty (key);
        changed = previous.isVoid() || previous != value;
        // An equal value of another type (a number where a load read its text) changes nothing: the
        // tree would note the key as changed, with no save to write it, and every later load would
        // keep this value over the file's.
        if (changed)
            mGlobalValueTree.setProperty (key, value, nullptr);
    }
    if (changed)
        saveToDisk();
}

void QXVGlobalInfo::setDefaultSetting (const juce::Identifier& key, const juce::var& value)
{
    {
        const juce::ScopedLock lock (mLock);
        if (mGlobalValueTree.hasProperty (key))
            return;
        mGlobalValueTree.setProperty (key, value, nullptr);
    }
    saveToDisk();
}

juce::ValueTree& QXVGlobalInfo::getGlobalValueTree() { return mGlobalValueTree; }

double QXVGlobalInfo::getFrameRateIntervalMilliseconds() const { return mFrameRateIntervalMs.load(); }

double QXVGlobalInfo::getFrameRateIntervalHz() const { return mFrameRateHz.load(); }

bool QXVGlobalInfo::isDevFeaturesModeOn() const { return mDevFeaturesModeOn; }

bool QXVGlobalInfo::hasDevFeature (const juce::Identifier& key) const
{
    const juce::ScopedLock lock (mLock);
    if (! mDevFeaturesModeOn)
        return false;
    return mGlobalValueTree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE).hasProperty (key);
}

bool QXVGlobalInfo::getDevFeatureValue (const juce::Identifier& key) const
{
    const juce::ScopedLock lock (mLock);
    if (! mDevFeaturesModeOn)
        return false;
    return (bool) mGlobalValueTree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE).getProperty (key, false);
}

void QXVGlobalInfo::setDevFeatureValue (const juce::Identifier& key, bool value)
{
    bool changed = false;
    {
        const juce::ScopedLock lock (mLock);
        if (! mDevFeaturesModeOn)
            return;

        auto features = mGlobalValueTree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
        const auto previous = features.getProperty (key);
        if (features.isValid())
            features.setProperty (key, value, nullptr);
        changed = previous.isVoid() || (bool) previous != value;
    }
    if (changed)
        saveToDisk();
}

void QXVGlobalInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // Direct edits of the live tree are saved with the next save, like those through setSetting.
    const juce::ScopedLock lock (mLock);
    if (tree == mGlobalValueTree)
    {
        mChangedKeys.addIfNotAlreadyThere (key);
        if (mLoadsUnderway > 0)
            mKeysKeptByLoads.addIfNotAlreadyThere (key);
        if (key == QXVGlobalInfoDefines::FRAME_RATE_INDEX)
            _updateFrameRate();
    }
    else if (tree.getParent() == mGlobalValueTree && tree.hasType (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE))
    {
        mChangedDevFeatures.addIfNotAlreadyThere (key);
        if (mLoadsUnderway > 0)
            mDevFeaturesKeptByLoads.addIfNotAlreadyThere (key);
    }
}

void QXVGlobalInfo::_updateFrameRate()
{
    auto index = (int) getSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, "");
    if (index < 0 || index >= (int) QXVGlobalInfoDefines::FRAME_RATES.size())
        index = QXVGlobalInfoDefines::DEFAULT_FRAME_RATE_INDEX;

    const auto rate = QXVGlobalInfoDefines::FRAME_RATES[(size_t) index];
    mFrameRateHz = rate;
    mFrameRateIntervalMs = 1000.0 / rate;
}
