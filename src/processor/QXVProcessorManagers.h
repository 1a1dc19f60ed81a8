#pragma once

#include "QXVProcessorOverrides.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSafeFileWriter.h"
#include <memory>

class QXVGlobalInfo;
class QXVMessageManager;
class QXVPresetManager;
class QXVAudioGraphManager;
class QXVActionableIssueManager;
class QXVParameterManager;
class QXVRequestManager;
class QXVAnalyticsManager;
class QXVThreadPoolManager;

// Owns everything one plug-in instance needs besides audio processing: builds every manager in a
// fixed order at load and destroys them in the reverse of their declaration order at unload.
class QXVProcessorManagers : public QXVProcessorOverrides,
                             public QXVProcessorInterface
{
public:
    QXVProcessorManagers();
    ~QXVProcessorManagers() override;

    juce::AudioProcessor* getProcessor() override;
    QXVProcessorSettings* getProcessorSettings() override;
    QXVActionableIssueManagerInterface* getActionableIssueManager() override;
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override;
    QXVGlobalInfoInterface* getGlobalInfo() override;
    QXVMessageManagerInterface* getMessageManagerInterface() override;
    QXVModulationManager* getModulationManager() override;
    QXVParameterManagerInterface* getParameterManagerInterface() override;
    QXVPresetManagerInterface* getPresetManagerInterface() override;
    QXVRequestManagerInterface* getRequestManagerInterface() override;
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override;
    QXVSessionInfo* getSessionInfo() override;
    QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() override;
    QXVGlobalFormatManager* getGlobalFormatManager() override;
    QXVLogger* getLogger() override;
    QXVLoggerStream getLogStream() override;

    // The graph manager as the graph the processor drives.
    QXVAudioGraphManager* getAudioGraphManager() noexcept { return mAudioGraphManager.get(); }

protected:
    // Ends the session's funnel and stops every pool job. The most-derived destructor calls it first:
    // pool jobs reach this object through its interface, which must stay whole until they are gone.
    // Calling it again does nothing.
    void stopBackgroundWork();

    // Timers, the session funnel and the pools belong to the message thread. A host that destroys
    // the instance from another thread without holding the message thread gets it held here, until
    // the last manager is gone, so no timer runs into what is being released.
    void holdMessageThreadForTeardown();

private:
    // The global info's save-failure notice: a notification in the queue; false while there is none.
    bool _tellSettingsNotSaved (const juce::File& file, QXVSafeFileWriter::Result result);

    // Declared first: released after every manager.
    std::unique_ptr<juce::MessageManagerLock> mTeardownLock;
    bool mBackgroundWorkStopped = false;

    // Declaration order: destruction runs in exactly the reverse.
    std::unique_ptr<QXVGlobalInfo> mGlobalInfo;
    std::unique_ptr<QXVMessageManager> mMessageManager;
    std::unique_ptr<QXVProcessorSettings> mProcessorSettings;
    std::unique_ptr<QXVLogger> mLogger;
    std::unique_ptr<QXVPresetManager> mPresetManager;
    std::unique_ptr<QXVAudioGraphManager> mAudioGraphManager;
    std::unique_ptr<QXVActionableIssueManager> mActionableIssueManager;
    std::unique_ptr<QXVParameterManager> mParameterManager;
    std::unique_ptr<QXVModulationManager> mModulationManager;
    std::unique_ptr<QXVSessionInfo> mSessionInfo;
    std::unique_ptr<QXVRequestManager> mRequestManager;
    std::unique_ptr<QXVAnalyticsManager> mAnalyticsManager;
    std::unique_ptr<QXVThreadPoolManager> mThreadPoolManager;
    std::unique_ptr<QXVGlobalFormatManager> mGlobalFormatManager;
};
