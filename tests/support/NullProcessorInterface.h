/*
 * Every getter of a manager, service or the processor returns nullptr, and every action returns at
 * once or reports a fixed value, so a derived double overrides only the calls its component makes
 * and gets a null pointer from any other getter.
 */
#pragma once

#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"

// A processor interface with no managers and inert services; test doubles derive from it and
// supply only what their component needs.
class NullProcessorInterface : public QXVProcessorInterface
{
public:
    juce::AudioProcessor* getProcessor() override { return nullptr; }
    QXVProcessorSettings* getProcessorSettings() override { return nullptr; }
    QXVActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    QXVGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    QXVMessageManagerInterface* getMessageManagerInterface() override { return nullptr; }
    QXVModulationManager* getModulationManager() override { return nullptr; }
    QXVParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    QXVPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    QXVRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    QXVSessionInfo* getSessionInfo() override { return nullptr; }
    QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return nullptr; }
    QXVGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    QXVLogger* getLogger() override { return nullptr; }
    // The one getter that returns an object rather than a pointer: a stream constructed over a
    // null logger.
    QXVLoggerStream getLogStream() override { return QXVLoggerStream (nullptr); }

    void fadeIn() override {}
    void waitForFadeout() override {}
    // Idle figures: no CPU load, and profiling switches change nothing.
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    // A fixed tempo of 120 beats per minute, so tempo-based code sees the same value on every
    // call.
    float getLastBPM() override { return 120.0f; }
    // The timeline never reports a jump.
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
};
