/*
 * Builds and tears down the per-instance managers behind the processor interface. The constructor
 * checks the support folder first, then creates the managers one after another, wiring the global
 * info's save failures to a notification and the graph manager into the parameter manager as its
 * node lookup. Factory sub-presets are installed, and a disk-access issue is raised, only after
 * every manager exists. Teardown holds the message thread, stops background work, and then resets
 * the managers in the reverse of their declaration order. The getters hand out raw pointers, which
 * read null once a manager has been reset.
 */
#include "QXVProcessorManagers.h"

#include "engine/QXVGlobalFormatManager.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVGlobalInfo.h"
#include "frame/QXVLogger.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVMessageManager.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVThreadPoolManager.h"
#include "graph/QXVAudioGraphManager.h"
#include "modulation/QXVModulationManager.h"
#include "online/QXVActionableIssueManager.h"
#include "online/QXVAnalyticsManager.h"
#include "online/QXVIssues.h"
#include "online/QXVRequestManager.h"
#include "parameters/QXVParameterManager.h"
#include "presets/QXVFactorySubPresets.h"
#include "presets/QXVPresetManager.h"

// Main input, side-chain and output, all stereo and enabled by default; the side-chain is the last
// input bus, which the layout check relies on.
QXVProcessorManagers::QXVProcessorManagers()
    : QXVProcessorOverrides (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Each manager is handed this interface pointer rather than the processor.
    QXVProcessorInterface* const self = this;

    // Checked (and where possible repaired) before anything is written below the support root.
    const bool supportFolderUsable = QXVFolderManager::verifyReadWriteAccess (QXVFolderManager::getAppFolder());

    // Built before the global info, so the settings object already exists while the global info
    // loads.
    mProcessorSettings = std::make_unique<QXVProcessorSettings> (self);

    // The global info loads "global.settings" and applies its start defaults in its constructor;
    // the pointer is stored only then, so nothing reaches a half-loaded tree.
    mGlobalInfo = std::make_unique<QXVGlobalInfo> (self);
    // The reporter captures this; its return value tells the writer whether a notice was queued.
    mGlobalInfo->setSaveFailureReporter ([this] (const juce::File& file, QXVSafeFileWriter::Result result)
                                         { return _tellSettingsNotSaved (file, result); });

    mSessionInfo = std::make_unique<QXVSessionInfo> (self);
    // Defaults are set right after construction, before any later manager is built.
    mSessionInfo->_setDefaultValues();
    // Until this line runs, the save-failure reporter above finds no issue manager and returns
    // false.
    mActionableIssueManager = std::make_unique<QXVActionableIssueManager> (self);
    mLogger = std::make_unique<QXVLogger> (self);
    mThreadPoolManager = std::make_unique<QXVThreadPoolManager> (self);
    mMessageManager = std::make_unique<QXVMessageManager> (self);
    mRequestManager = std::make_unique<QXVRequestManager> (self);
    mAudioGraphManager = std::make_unique<QXVAudioGraphManager> (self);
    mParameterManager = std::make_unique<QXVParameterManager> (self);
    // Wired only once both exist: the parameter manager resolves nodes through the graph manager.
    mParameterManager->setNodeLookup (mAudioGraphManager.get());
    mPresetManager = std::make_unique<QXVPresetManager> (self);
    mModulationManager = std::make_unique<QXVModulationManager> (self);
    // The only manager built without the interface pointer.
    mGlobalFormatManager = std::make_unique<QXVGlobalFormatManager>();
    mAnalyticsManager = std::make_unique<QXVAnalyticsManager> (self);
    mAnalyticsManager->listenToMessage ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS");

    // A plug-in file copied alone into a plug-in folder still brings its factory sounds.
    if (QXVFactorySubPresets::isInstalledOnLoad())
        QXVFactorySubPresets::installMissing (QXVFactorySubPresets::SUB_PRESET_TYPE);

    // A root that is missing, is not a folder or cannot be written is as good as missing: nothing
    // the product keeps on disk could be saved.
    if (! supportFolderUsable || ! QXVFolderManager::getRootFolder().isDirectory())
        mActionableIssueManager->addActionableIssue (std::make_shared<QXVIssues::NoDiskAccess> (self), true, true);
}

// Returns false when there is no issue manager, as during a save before it is built or after
// teardown has reset it; otherwise it queues exactly one issue and returns true.
bool QXVProcessorManagers::_tellSettingsNotSaved (const juce::File& file, QXVSafeFileWriter::Result result)
{
    QXVProcessorInterface* const self = this;
    auto* issues = getActionableIssueManager();
    if (issues == nullptr)
        return false;

    std::shared_ptr<QXVIssues::IssueBase> issue;
    // A permission failure gets its own issue type; every other result becomes a plain
    // notification whose text depends on the result.
    if (result == QXVSafeFileWriter::Result::PermissionDenied)
    {
        issue = std::make_shared<QXVIssues::DiskPermissionsFailed> (self, file);
    }
    else
    {
        juce::String message;
        if (result == QXVSafeFileWriter::Result::NoSpace)
            message = "There is not enough space on the disk to save your settings. Free some space, and change a setting again to save them.";
        else if (result == QXVSafeFileWriter::Result::LinkRefused)
            message = "A link stands where your settings would be saved, and settings are never saved through a link:\n" + file.getFullPathName();
        else
            message = "Your settings could not be written to:\n" + file.getFullPathName();
        issue = std::make_shared<QXVIssues::Notification> (self, "Settings not saved", message, "", QXVIssueIcons::getUrgentIcon());
    }
    // Both flags are passed as true, as for the disk-access issue in the constructor.
    issues->addActionableIssue (std::move (issue), true, true);
    return true;
}

// Takes the lock at most once, and only on a thread that is neither the message thread nor already
// holding its lock, so it never waits on itself. As the first-declared member, the lock is
// released after all managers.
void QXVProcessorManagers::holdMessageThreadForTeardown()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (mTeardownLock != nullptr || messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;
    mTeardownLock = std::make_unique<juce::MessageManagerLock>();
}

// The flag makes the second and later calls return at once.
void QXVProcessorManagers::stopBackgroundWork()
{
    if (mBackgroundWorkStopped)
        return;
    mBackgroundWorkStopped = true;

    // The session's end event is queued first; stopping the pools would drop it, so it gets a short
    // while to leave its pool.
    if (mAnalyticsManager != nullptr && mAnalyticsManager->hasOpenSessionFunnel())
    {
        // The funnel is completed with the exit reason, then this blocks up to the shutdown wait
        // so the end event can be sent before the pools stop.
        mAnalyticsManager->completeSessionFunnel (QXVFunnelCompletion::ProductExit);
        mAnalyticsManager->waitForSentEvents (QXVAnalyticsManager::getShutdownEventWaitMilliseconds());
    }

    // Jobs are stopped last so the funnel event above still gets its chance to leave the pool.
    if (mThreadPoolManager != nullptr)
        mThreadPoolManager->stopAllJobs();
}

// Both calls return early when a more-derived destructor has already made them.
QXVProcessorManagers::~QXVProcessorManagers()
{
    // Classes below the most-derived one that forgot to call it still get the same order.
    holdMessageThreadForTeardown();
    stopBackgroundWork();

    // unique_ptr::reset nulls the pointer before deleting, so a dying manager finds itself and
    // everything deleted before it gone, and everything deleted after it still there.
    mGlobalFormatManager.reset();
    // The reset order is exactly the reverse of declaration: the pools go before analytics,
    // requests and session info, and the global info, built first, goes last.
    mThreadPoolManager.reset();
    mAnalyticsManager.reset();
    mRequestManager.reset();
    mSessionInfo.reset();
    mModulationManager.reset();
    mParameterManager.reset();
    // From here on _tellSettingsNotSaved returns false, though the global info can still save.
    mActionableIssueManager.reset();
    mAudioGraphManager.reset();
    mPresetManager.reset();
    mLogger.reset();
    mProcessorSettings.reset();
    mMessageManager.reset();
    mGlobalInfo.reset();
}

// Each getter returns the raw pointer, which is null after that manager's reset.
juce::AudioProcessor* QXVProcessorManagers::getProcessor() { return this; }
QXVProcessorSettings* QXVProcessorManagers::getProcessorSettings() { return mProcessorSettings.get(); }
QXVActionableIssueManagerInterface* QXVProcessorManagers::getActionableIssueManager() { return mActionableIssueManager.get(); }
QXVAudioGraphManagerInterface* QXVProcessorManagers::getAudioGraphManagerInterface() { return mAudioGraphManager.get(); }
QXVGlobalInfoInterface* QXVProcessorManagers::getGlobalInfo() { return mGlobalInfo.get(); }
QXVMessageManagerInterface* QXVProcessorManagers::getMessageManagerInterface() { return mMessageManager.get(); }
QXVModulationManager* QXVProcessorManagers::getModulationManager() { return mModulationManager.get(); }
QXVParameterManagerInterface* QXVProcessorManagers::getParameterManagerInterface() { return mParameterManager.get(); }
QXVPresetManagerInterface* QXVProcessorManagers::getPresetManagerInterface() { return mPresetManager.get(); }
QXVRequestManagerInterface* QXVProcessorManagers::getRequestManagerInterface() { return mRequestManager.get(); }
QXVAnalyticsManagerInterface* QXVProcessorManagers::getAnalyticsManagerInterface() { return mAnalyticsManager.get(); }
QXVSessionInfo* QXVProcessorManagers::getSessionInfo() { return mSessionInfo.get(); }
QXVThreadPoolManagerInterface* QXVProcessorManagers::getThreadPoolManagerInterface() { return mThreadPoolManager.get(); }
QXVGlobalFormatManager* QXVProcessorManagers::getGlobalFormatManager() { return mGlobalFormatManager.get(); }
QXVLogger* QXVProcessorManagers::getLogger() { return mLogger.get(); }

// A missing logger is rebuilt on demand, so the returned stream wraps a non-null logger.
QXVLoggerStream QXVProcessorManagers::getLogStream()
{
    if (getLogger() == nullptr)
        mLogger = std::make_unique<QXVLogger> (this);
    return QXVLoggerStream (mLogger.get());
}
