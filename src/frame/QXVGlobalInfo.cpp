#include "QXVGlobalInfo.h"

#include "QXVFolderManager.h"
#include "QXVGlobalInfoDefines.h"
#include "QXVGuardedXmlReader.h"
#include "QXVLogger.h"
#include "QXVSafeFileWriter.h"
#include "QXVStoredXmlWriter.h"
#include "QXVThreadPoolJobBase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int LOCK_RETRY_MILLISECONDS = 10;

// Set when a wait ran out, cleared when the lock is taken again. While a holder stays stuck, each
// later save tries once and goes on: a load saves several defaults, and none of them waits again.
std::atomic<bool> lockHeldElsewhere { false };
std::atomic<int> lockWaitMilliseconds { QXVGlobalInfo::LOCK_WAIT_MILLISECONDS };

// A pool job asked to stop (its instance is closing) waits no longer: its close would wait with it.
bool isStopRequested()
{
    const auto* job = QXVThreadPoolJobBase::getCurrentThreadPoolJob();
    return (job != nullptr && job->shouldExit()) || juce::Thread::currentThreadShouldExit();
}

// Serialises the same read-merge-write between processes: every host process that runs the plug-in
// takes an exclusive lock on a file beside the settings. The system drops it if a process dies.
class ScopedSettingsFileLock
{
public:
    explicit ScopedSettingsFileLock (const juce::File& settingsFile)
    {
        // A link in the lock's place is not followed: the write then goes ahead without the lock.
        const auto lockFile = settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
        QXVSafeFileWriter::Result opened;
        mDescriptor = QXVSafeFileWriter::openForLocking (lockFile, opened);
        if (mDescriptor < 0)
            return;

        // Never a blocking wait: tries without blocking until the bound, a stop, or a failure the
        // file system gives for locks it does not keep.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + (lockHeldElsewhere ? 0.0 : (double) lockWaitMilliseconds.load());
        bool stopped = false;
        for (;;)
        {
            if (::flock (mDescriptor, LOCK_EX | LOCK_NB) == 0)
            {
                lockHeldElsewhere = false;
                return;
            }
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            stopped = isStopRequested();
            if (stopped || juce::Time::getMillisecondCounterHiRes() >= deadline)
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (LOCK_RETRY_MILLISECONDS));
        }

        lockHeldElsewhere = true;
        // The settings load before the logger has made its folder: the note must not be lost.
        QXVFolderManager::val (QXVLogger::getLogFile().getParentDirectory(), true);
        const auto path = lockFile.getFullPathName();
        if (stopped)
            QXVLogger::writeToLogStaticOnce ("A stop ended the wait for the settings lock another process holds: settings are saved without it. path=" + path,
                                             QXVLogLevel::WARN_LEVEL);
        else
            QXVLogger::writeToLogStaticOnce ("Another process holds the settings lock: settings are saved without it. path=" + path, QXVLogLevel::WARN_LEVEL);
    }

    ~ScopedSettingsFileLock()
    {
        if (mDescriptor >= 0)
            ::close (mDescriptor); // closing releases the lock
    }

    ScopedSettingsFileLock (const ScopedSettingsFileLock&) = delete;
    ScopedSettingsFileLock& operator= (const ScopedSettingsFileLock&) = delete;

private:
    int mDescriptor = -1;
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

struct QXVGlobalInfo::SaveQueue
{
    struct Entry
    {
        QXVGlobalInfo* owner = nullptr; // null once its instance is deleted: then its last snapshot
        Snapshot orphaned;
        juce::File file;
    };

    // Never held across a wait or file I/O, nor taken with an instance's lock held; an instance's
    // lock is taken inside it.
    juce::CriticalSection lock;
    std::vector<Entry> waiting; // in the order the saves were asked for
    juce::Array<QXVGlobalInfo*> beingWritten; // instances whose snapshots the saving thread writes now
    bool saving = false; // a thread writes what is waiting
};

QXVGlobalInfo::SaveQueue& QXVGlobalInfo::_saveQueue()
{
    static SaveQueue queue;
    return queue;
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

void QXVGlobalInfo::setLockWaitMilliseconds (int milliseconds) noexcept { lockWaitMilliseconds = juce::jmax (0, milliseconds); }

QXVGlobalInfo::~QXVGlobalInfo()
{
    // A save this instance asked for and another thread has not written yet is still written: the
    // saving thread takes the changes from here.
    auto& queue = _saveQueue();
    {
        const juce::ScopedLock lock (queue.lock);
        for (auto& entry : queue.waiting)
            if (entry.owner == this)
            {
                entry.orphaned = _takeSnapshot();
                entry.owner = nullptr;
            }
        queue.beingWritten.removeAllInstancesOf (this);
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

    // Without a file to merge with, the first instance's whole tree is written.
    auto merged = read.tree.isValid() ? read.tree : snapshots.front().tree;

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

    // One thread of this process saves at a time, for every instance. A save asked for meanwhile, on
    // any thread, is left to that thread and returns at once: no thread waits for another's wait for
    // the file lock, nor for its file I/O. The saving thread copies each tree only once it holds the
    // file lock, so it never writes older values than were asked for.
    auto& queue = _saveQueue();
    {
        const juce::ScopedLock lock (queue.lock);
        const bool alreadyWaiting = std::any_of (queue.waiting.begin(), queue.waiting.end(),
                                                 [this, &file] (const SaveQueue::Entry& entry) { return entry.owner == this && entry.file == file; });
        if (! alreadyWaiting)
            queue.waiting.push_back ({ this, {}, file });
        if (queue.saving)
            return;
        queue.saving = true;
    }
    _writeQueuedSaves (this);
}

void QXVGlobalInfo::_writeQueuedSaves (QXVGlobalInfo* caller)
{
    auto& queue = _saveQueue();
    for (;;)
    {
        juce::File file;
        {
            const juce::ScopedLock lock (queue.lock);
            if (queue.waiting.empty())
            {
                queue.saving = false;
                return;
            }
            file = queue.waiting.front().file;
        }

        // Waits, while another process holds the lock, with no lock of this process held.
        const ScopedSettingsFileLock processLock (file);

        // Each pass writes every save asked for until it began.
        for (;;)
        {
            std::vector<Snapshot> snapshots;
            juce::Array<QXVGlobalInfo*> owners;
            {
                const juce::ScopedLock lock (queue.lock);
                for (auto entry = queue.waiting.begin(); entry != queue.waiting.end();)
                {
                    if (entry->file != file)
                    {
                        ++entry;
                        continue;
                    }
                    owners.add (entry->owner);
                    snapshots.push_back (entry->owner != nullptr ? entry->owner->_takeSnapshot() : std::move (entry->orphaned));
                    entry = queue.waiting.erase (entry);
                }
                queue.beingWritten = owners;
            }
            if (snapshots.empty())
                break;

            // What the next load could not read is not written: the file stays as it is, with the
            // user's settings, and the ones in memory last the session.
            const auto text = QXVStoredXmlWriter::toText (_mergeWithFileOnDisk (file, snapshots));
            if (const auto refusal = QXVStoredXmlWriter::check (text, SETTINGS_LIMITS); refusal != QXVGuardedXmlReader::Refusal::None)
            {
                QXVLogger::writeToLogStaticOnce ("global.settings not saved: it could not be read back ("
                                                     + QXVGuardedXmlReader::describe (refusal) + "). path=" + file.getFullPathName(),
                                                 QXVLogLevel::ERROR_LEVEL);
                const juce::ScopedLock lock (queue.lock);
                queue.beingWritten.clear();
                continue;
            }

            // A complete new file is renamed over the old one, so a reader in any process sees the
            // old settings or the new ones; a link in its place is replaced, never followed.
            const auto written = QXVSafeFileWriter::replaceFileWithText (file, text);

            bool isNewFailure = false;
            bool callerWritten = false;
            {
                const juce::ScopedLock lock (queue.lock);
                for (int i = 0; i < owners.size(); ++i)
                {
                    if (owners[i] == nullptr || ! queue.beingWritten.contains (owners[i]))
                    {
                        isNewFailure = isNewFailure || written != QXVSafeFileWriter::Result::Ok;
                        continue;
                    }
                    isNewFailure = owners[i]->_noteSaveOutcome (snapshots[(size_t) i], written) || isNewFailure;
                    callerWritten = callerWritten || owners[i] == caller;
                }
                queue.beingWritten.clear();
            }

            if (written == QXVSafeFileWriter::Result::Ok)
                continue;
            // Every change of a setting saves: the same failure is logged and shown once, not at each.
            if (isNewFailure)
                QXVLogger::writeToLogStatic ("Settings not saved (" + QXVSafeFileWriter::describe (written) + "): " + file.getFullPathName(),
                                             QXVLogLevel::ERROR_LEVEL);
            // Only the instance whose save this thread runs is sure to outlive the telling; another's
            // failure is told by a later save of its own.
            if (callerWritten)
                caller->_tellSaveFailure (file, written);
        }
    }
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

    // Saves run one at a time (one saving thread), so nobody else tells between the check and the note.
    SaveFailureReporter reporter;
    {
        const juce::ScopedLock lock (mLock);
        if (mSaveFailure != result || mSaveFailureTold || mSaveFailureReporter == nullptr)
            return;
        reporter = mSaveFailureReporter;
    }
    const bool told = reporter (file, result);
    const juce::ScopedLock lock (mLock);
    if (mSaveFailure == result)
        mSaveFailureTold = told;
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
        mGlobalValueTree.setProperty (key, value, nullptr);
        changed = previous.isVoid() || previous != value;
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
