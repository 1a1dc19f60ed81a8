#pragma once

#include "QXVGlobalInfoInterface.h"
#include "QXVProcessorAccess.h"
#include "QXVSafeFileWriter.h"

#include <atomic>
#include <functional>
#include <vector>

// The settings that belong to the user's machine rather than to one session, kept in one
// "GLOBAL_INFO" tree and saved to "global.settings" in the product folder. Every instance has its
// own copy; they share only the file.
class QXVGlobalInfo : public QXVGlobalInfoInterface,
                      public QXVProcessorAccess,
                      public juce::ValueTree::Listener
{
public:
    explicit QXVGlobalInfo (QXVProcessorInterface* processorInterface);
    ~QXVGlobalInfo() override;

    void loadFromDisk() override;
    void saveToDisk() override;
    juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) const override;
    bool isPointingToStaging() const override;
    void setSetting (const juce::Identifier& key, const juce::var& value) override;
    void setDefaultSetting (const juce::Identifier& key, const juce::var& value) override;
    juce::ValueTree& getGlobalValueTree() override;
    double getFrameRateIntervalMilliseconds() const override;
    double getFrameRateIntervalHz() const override;
    bool isDevFeaturesModeOn() const override;
    bool hasDevFeature (const juce::Identifier& key) const override;
    bool getDevFeatureValue (const juce::Identifier& key) const override;
    void setDevFeatureValue (const juce::Identifier& key, bool value) override;
    juce::File getGlobalSettingsFile() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    // Tells the user that the settings could not be saved, and why; false when nobody can be told
    // yet. Notifications stand above this service, so the processor hands it this once it exists;
    // until then a failing save is only logged, and a later one tells. Called on the thread of a save
    // of this instance, without the settings lock.
    using SaveFailureReporter = std::function<bool (const juce::File& file, QXVSafeFileWriter::Result result)>;
    void setSaveFailureReporter (SaveFailureReporter reporter);

    // How long a save waits, in all, for the turn of processes marked waiting and then for the
    // settings file's lock. A process holds it for one read-merge-write of a small file; one that
    // holds it far longer is stopped or stuck (a frozen or debugged host, a hung network home), and
    // the save goes on without it, as it does when a link stands in the lock's place: the file is
    // still replaced whole, so the most another process's save at that very moment can cost is a key
    // of its own. Logged once.
    static constexpr int LOCK_WAIT_MILLISECONDS = 2000;
    // How often a waiting save looks again.
    static constexpr int LOCK_RETRY_MILLISECONDS = 10;

private:
    // What a save writes: the tree and the keys changed since the last save, copied at once.
    struct Snapshot
    {
        juce::ValueTree tree;
        juce::Array<juce::Identifier> changedKeys;
        juce::Array<juce::Identifier> changedDevFeatures;
    };
    // The saves of this process, for every instance (see saveToDisk).
    struct Saves;
    static Saves& _saves();
    static void _finishSavesAtExit();

    void _updateFrameRate();
    Snapshot _takeSnapshot() const;
    static juce::ValueTree _mergeWithFileOnDisk (const juce::File& file, const std::vector<Snapshot>& snapshots);
    // The outcome of a save that wrote this snapshot; true when its failure is one not logged yet.
    bool _noteSaveOutcome (const Snapshot& snapshot, QXVSafeFileWriter::Result result);
    void _forgetSavedChanges (const Snapshot& snapshot);
    // Tells the user that a save failed, once for each cause until a save succeeds again.
    void _tellSaveFailure (const juce::File& file, QXVSafeFileWriter::Result result);

    juce::ValueTree mGlobalValueTree { "GLOBAL_INFO" };
    // Read by frame-paced drawing on any thread.
    std::atomic<double> mFrameRateHz { 60.0 };
    std::atomic<double> mFrameRateIntervalMs { 1000.0 / 60.0 };
    std::atomic<bool> mDevFeaturesModeOn { false };

    // The update job reads and writes version keys on a pool thread while the message thread may
    // change other keys. Held only while the tree and the notes below are read or changed, never
    // across file I/O or a wait for the settings file's lock.
    juce::CriticalSection mLock;

    // Keys this instance changed since its last save. A save writes only these over what is on disk,
    // so a key another instance changed meanwhile is not reverted.
    juce::Array<juce::Identifier> mChangedKeys;
    juce::Array<juce::Identifier> mChangedDevFeatures;

    // A load keeps this instance's own value of every key that the file it reads may not hold yet:
    // those waiting for a save when it began, and those changed while it read.
    int mLoadsUnderway = 0;
    juce::Array<juce::Identifier> mKeysKeptByLoads;
    juce::Array<juce::Identifier> mDevFeaturesKeptByLoads;

    // Why the saves since the last good one failed, and whether the user has been told. While the
    // plug-in is being built there is no notification queue yet: a later failing save tells.
    QXVSafeFileWriter::Result mSaveFailure = QXVSafeFileWriter::Result::Ok;
    bool mSaveFailureTold = false;
    SaveFailureReporter mSaveFailureReporter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVGlobalInfo)
};
