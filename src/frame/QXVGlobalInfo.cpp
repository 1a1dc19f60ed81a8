#include "QXVGlobalInfo.h"

#include "QXVFolderManager.h"
#include "QXVGlobalInfoDefines.h"
#include "QXVGuardedXmlReader.h"
#include "QXVLogger.h"
#include "QXVSafeFileWriter.h"
#include "QXVStoredXmlWriter.h"
#include "QXVThreadPoolJobBase.h"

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
// Serialises the read-merge-write of the shared file between the instances of this process.
juce::CriticalSection& settingsFileLock()
{
    static juce::CriticalSection lock;
    return lock;
}

constexpr int LOCK_RETRY_MILLISECONDS = 10;

// Set when a wait ran out, cleared when the lock is taken again. While a holder stays stuck, each
// later save tries once and goes on: a load saves several defaults, and none of them waits again.
std::atomic<bool> lockHeldElsewhere { false };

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
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + (lockHeldElsewhere ? 0.0 : (double) QXVGlobalInfo::LOCK_WAIT_MILLISECONDS);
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
            if (juce::Time::getMillisecondCounterHiRes() >= deadline || isStopRequested())
                break;
            std::this_thread::sleep_for (std::chrono::milliseconds (LOCK_RETRY_MILLISECONDS));
        }

        lockHeldElsewhere = true;
        // The settings load before the logger has made its folder: the note must not be lost.
        QXVFolderManager::val (QXVLogger::getLogFile().getParentDirectory(), true);
        QXVLogger::writeToLogStaticOnce ("Another process holds the settings lock: settings are saved without it. path=" + lockFile.getFullPathName(),
                                         QXVLogLevel::WARN_LEVEL);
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
// defaults written in its place do not destroy what a user may still want back. Call with both
// settings file locks held.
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

QXVGlobalInfo::QXVGlobalInfo (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    mGlobalValueTree.addListener (this);
    loadFromDisk();

    setDefaultSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, true);
    setDefaultSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, QXVGlobalInfoDefines::DEFAULT_FRAME_RATE_INDEX);
    setDefaultSetting (QXVGlobalInfoDefines::CRASH_LOG, false);
    setDefaultSetting (QXVGlobalInfoDefines::ENABLE_OPEN_GL, false);
}

QXVGlobalInfo::~QXVGlobalInfo() { mGlobalValueTree.removeListener (this); }

juce::File QXVGlobalInfo::getGlobalSettingsFile()
{
    return QXVFolderManager::getRootFolder().getChildFile ("Orbitone").getChildFile ("global.settings");
}

void QXVGlobalInfo::loadFromDisk()
{
    const auto file = getGlobalSettingsFile();

    // The file is read without the settings lock, which threads that only read a setting take. A
    // change made meanwhile on another thread may already be saved, or not: the file is read again,
    // so the load never hides it.
    for (int attempt = 1;; ++attempt)
    {
        const auto changesBefore = mChangeCount.load();
        const bool exists = file.exists();
        SettingsRead loaded;
        if (exists)
        {
            loaded = readSettingsTree (file);
            if (loaded.damaged)
            {
                // Another process may have replaced the file meanwhile: decide under the file locks.
                const juce::ScopedLock fileLock (settingsFileLock());
                const ScopedSettingsFileLock processLock (file);
                loaded = readSettingsTree (file);
                if (loaded.damaged)
                    setAsideDamagedFile (file);
            }
        }

        const juce::ScopedLock lock (mLock);
        if (mChangeCount.load() != changesBefore && attempt < 3)
            continue;

        if (loaded.tree.isValid())
        {
            // Assignment keeps this member's listeners and sends no property callbacks.
            mGlobalValueTree = loaded.tree;
            mChangedKeys.clear();
            mChangedDevFeatures.clear();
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
        return;
    }
}

juce::ValueTree QXVGlobalInfo::_mergeWithFileOnDisk (const juce::File& file, const Snapshot& snapshot)
{
    auto read = readSettingsTree (file);
    if (read.damaged)
        setAsideDamagedFile (file);

    auto onDisk = read.tree;
    if (! onDisk.isValid())
        return snapshot.tree;

    for (const auto& key : snapshot.changedKeys)
    {
        if (snapshot.tree.hasProperty (key))
            onDisk.setProperty (key, snapshot.tree.getProperty (key), nullptr);
        else
            onDisk.removeProperty (key, nullptr);
    }

    const auto devFeatures = snapshot.tree.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
    if (devFeatures.isValid())
    {
        auto diskFeatures = onDisk.getChildWithName (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE);
        if (! diskFeatures.isValid())
        {
            onDisk.appendChild (devFeatures.createCopy(), nullptr);
        }
        else
        {
            for (const auto& key : snapshot.changedDevFeatures)
                if (devFeatures.hasProperty (key))
                    diskFeatures.setProperty (key, devFeatures.getProperty (key), nullptr);
        }
    }

    return onDisk;
}

void QXVGlobalInfo::saveToDisk()
{
    // The settings lock is held only to copy the tree and to note the outcome: reading, merging and
    // writing the file, and waiting for another process's hold on it, block no thread that only
    // reads a setting.
    const auto file = getGlobalSettingsFile();
    QXVFolderManager::verifyReadWriteAccess (file);

    // One save of this process at a time, each copying the tree inside: a later save never writes
    // older values than an earlier one.
    const juce::ScopedLock fileLock (settingsFileLock());
    const ScopedSettingsFileLock processLock (file);
    Snapshot snapshot;
    {
        const juce::ScopedLock lock (mLock);
        snapshot.tree = mGlobalValueTree.createCopy();
        snapshot.changedKeys = mChangedKeys;
        snapshot.changedDevFeatures = mChangedDevFeatures;
    }
    const auto merged = _mergeWithFileOnDisk (file, snapshot);

    // What the next load could not read is not written: the file stays as it is, with the user's
    // settings, and the ones in memory last the session.
    const auto text = QXVStoredXmlWriter::toText (merged);
    if (const auto refusal = QXVStoredXmlWriter::check (text, SETTINGS_LIMITS); refusal != QXVGuardedXmlReader::Refusal::None)
    {
        QXVLogger::writeToLogStaticOnce ("global.settings not saved: it could not be read back ("
                                             + QXVGuardedXmlReader::describe (refusal) + "). path=" + file.getFullPathName(),
                                         QXVLogLevel::ERROR_LEVEL);
        return;
    }

    // A complete new file is renamed over the old one, so a reader in any process sees the old
    // settings or the new ones; a link in its place is replaced, never followed.
    const auto written = QXVSafeFileWriter::replaceFileWithText (file, text);
    if (written != QXVSafeFileWriter::Result::Ok)
    {
        _reportSaveFailure (file, written);
        return;
    }

    const juce::ScopedLock lock (mLock);
    _forgetSavedChanges (snapshot);
    mSaveFailure = QXVSafeFileWriter::Result::Ok;
    mSaveFailureTold = false;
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

void QXVGlobalInfo::_reportSaveFailure (const juce::File& file, QXVSafeFileWriter::Result result)
{
    // Every change of a setting saves: the same failure is logged and shown once, not at each one.
    bool isNewCause = false;
    {
        const juce::ScopedLock lock (mLock);
        if (result != mSaveFailure)
        {
            isNewCause = true;
            mSaveFailure = result;
            mSaveFailureTold = false;
        }
    }
    if (isNewCause)
        QXVLogger::writeToLogStatic ("Settings not saved (" + QXVSafeFileWriter::describe (result) + "): " + file.getFullPathName(),
                                     QXVLogLevel::ERROR_LEVEL);

    // Without a support folder it may write, nothing can be saved, and the plug-in says so in a
    // notice of its own.
    const auto root = QXVFolderManager::getRootFolder();
    if (! root.isDirectory() || ::access (root.getFullPathName().toRawUTF8(), W_OK) != 0)
        return;

    // Saves run one at a time (the file lock), so nobody else tells between the check and the note.
    SaveFailureReporter reporter;
    {
        const juce::ScopedLock lock (mLock);
        if (mSaveFailureTold || mSaveFailureReporter == nullptr)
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
    if (tree == mGlobalValueTree)
    {
        // Direct edits of the live tree are saved with the next save, like those through setSetting.
        ++mChangeCount;
        mChangedKeys.addIfNotAlreadyThere (key);
        if (key == QXVGlobalInfoDefines::FRAME_RATE_INDEX)
            _updateFrameRate();
    }
    else if (tree.getParent() == mGlobalValueTree && tree.hasType (QXVGlobalInfoDefines::DEV_FEATURES_VALUE_TREE))
    {
        ++mChangeCount;
        mChangedDevFeatures.addIfNotAlreadyThere (key);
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
