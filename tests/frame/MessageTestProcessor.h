#pragma once

#include "frame/QXVLoggerStream.h"
#include "frame/QXVMessageManager.h"
#include "frame/QXVProcessorInterface.h"

#include <memory>

// A processor interface that offers only a message bus, whose lifetime the test controls.
class MessageTestProcessor : public QXVProcessorInterface
{
public:
    std::unique_ptr<QXVMessageManager> bus = std::make_unique<QXVMessageManager> (this);

    QXVMessageManagerInterface* getMessageManagerInterface() override { return bus.get(); }

    juce::AudioProcessor* getProcessor() override { return nullptr; }
    QXVProcessorSettings* getProcessorSettings() override { return nullptr; }
    QXVActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    QXVGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    QXVModulationManager* getModulationManager() override { return nullptr; }
    QXVParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    QXVPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    QXVRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    QXVSessionInfo* getSessionInfo() override { return nullptr; }
    QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return nullptr; }
    QXVGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    QXVLogger* getLogger() override { return nullptr; }
    QXVLoggerStream getLogStream() override { return QXVLoggerStream (nullptr); }

    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
};
