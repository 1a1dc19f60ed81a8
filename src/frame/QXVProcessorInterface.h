/*
 * Declares the processor's services as pure virtual getters and actions. It uses only forward
 * declarations, so including it needs none of the manager headers. QXVProcessorBase implements the
 * audio-side actions: the fades, tempo, CPU load, update check and the two flags.
 */
#pragma once

namespace juce { class AudioProcessor; }

class QXVProcessorSettings;
class QXVActionableIssueManagerInterface;
class QXVAudioGraphManagerInterface;
class QXVGlobalInfoInterface;
class QXVMessageManagerInterface;
class QXVModulationManager;
class QXVParameterManagerInterface;
class QXVPresetManagerInterface;
class QXVRequestManagerInterface;
class QXVAnalyticsManagerInterface;
class QXVSessionInfo;
class QXVThreadPoolManagerInterface;
class QXVGlobalFormatManager;
class QXVLogger;
class QXVLoggerStream;

// The one door through which every component reaches the processor: its managers, settings,
// logger and the few processor services. The processor derives from it, so a pointer to this
// interface is a pointer into the live processor.
class QXVProcessorInterface
{
public:
    virtual ~QXVProcessorInterface() = default;

    virtual juce::AudioProcessor* getProcessor() = 0;
    virtual QXVProcessorSettings* getProcessorSettings() = 0;
    virtual QXVActionableIssueManagerInterface* getActionableIssueManager() = 0;
    virtual QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() = 0;
    virtual QXVGlobalInfoInterface* getGlobalInfo() = 0;
    virtual QXVMessageManagerInterface* getMessageManagerInterface() = 0;
    virtual QXVModulationManager* getModulationManager() = 0;
    virtual QXVParameterManagerInterface* getParameterManagerInterface() = 0;
    virtual QXVPresetManagerInterface* getPresetManagerInterface() = 0;
    virtual QXVRequestManagerInterface* getRequestManagerInterface() = 0;
    virtual QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() = 0;
    virtual QXVSessionInfo* getSessionInfo() = 0;
    virtual QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() = 0;
    virtual QXVGlobalFormatManager* getGlobalFormatManager() = 0;
    virtual QXVLogger* getLogger() = 0;
    // Unlike the getters above, this returns an object by value, not a pointer.
    virtual QXVLoggerStream getLogStream() = 0;

    virtual void fadeIn() = 0;
    // In QXVProcessorBase this blocks the caller for up to 200 ms while the audio thread fades
    // out; fadeIn starts the fade back in.
    virtual void waitForFadeout() = 0;
    virtual float getCurrentCPUUsage() = 0;
    virtual void setCPUProfilingActive (bool active) = 0;
    // Returns the last finite positive tempo the host reported; an invalid report leaves it
    // unchanged.
    virtual float getLastBPM() = 0;
    virtual bool didTimelineJustSkip() = 0;
    virtual void performGlobalSessionStartActions() = 0;
    // In QXVProcessorBase both setters only store the flag.
    virtual void setIsLimiterOn (bool isOn) = 0;
    virtual void setShouldOutputMidiFromGraph (bool shouldOutput) = 0;
};
