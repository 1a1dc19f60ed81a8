/*
 * Wraps the plug-in processor that createPluginFilter returns in QXVProcessorInterface, so
 * controls under test get a processor whose calls all reach the real one. The unique_ptr owns the
 * processor, and mReal views the same object through the interface. Every override forwards to
 * mReal. fadeIn and waitForFadeout first append their names to log, so a test can check the order
 * of fades. parameter and nodeTree give tests direct access to the parameter manager.
 */
#pragma once

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <juce_core/juce_core.h>

#include <memory>


// The real plug-in processor (parameters, graph, session, settings), seen by the controls through
// a forwarding interface that records the fade calls in order into a shared log.
class ToolkitTestProcessor : public QXVProcessorInterface
{
public:
    // Members are initialised in declaration order, and mProcessor is declared before mReal, so
    // the processor exists when the cast reads mProcessor.get().
    ToolkitTestProcessor()
        : mProcessor (createPluginFilter()), mReal (dynamic_cast<QXVProcessorInterface*> (mProcessor.get()))
    {
    }

    juce::AudioProcessor& processor() { return *mProcessor; }
    // Dereferences what getParameterForID returns, so index must name a parameter that exists.
    QXVParameter& parameter (int index) { return *mReal->getParameterManagerInterface()->getParameterForID (index); }
    juce::ValueTree& nodeTree (int nodeID) { return mReal->getParameterManagerInterface()->getNodeValueTree (nodeID); }

    // Only fadeIn and waitForFadeout append to it, one entry per call in call order, and nothing
    // here clears it.
    juce::StringArray log;

    juce::AudioProcessor* getProcessor() override { return mReal->getProcessor(); }
    QXVProcessorSettings* getProcessorSettings() override { return mReal->getProcessorSettings(); }
    QXVActionableIssueManagerInterface* getActionableIssueManager() override { return mReal->getActionableIssueManager(); }
    QXVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return mReal->getAudioGraphManagerInterface(); }
    QXVGlobalInfoInterface* getGlobalInfo() override { return mReal->getGlobalInfo(); }
    QXVMessageManagerInterface* getMessageManagerInterface() override { return mReal->getMessageManagerInterface(); }
    QXVModulationManager* getModulationManager() override { return mReal->getModulationManager(); }
    QXVParameterManagerInterface* getParameterManagerInterface() override { return mReal->getParameterManagerInterface(); }
    QXVPresetManagerInterface* getPresetManagerInterface() override { return mReal->getPresetManagerInterface(); }
    QXVRequestManagerInterface* getRequestManagerInterface() override { return mReal->getRequestManagerInterface(); }
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return mReal->getAnalyticsManagerInterface(); }
    QXVSessionInfo* getSessionInfo() override { return mReal->getSessionInfo(); }
    QXVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mReal->getThreadPoolManagerInterface(); }
    QXVGlobalFormatManager* getGlobalFormatManager() override { return mReal->getGlobalFormatManager(); }
    QXVLogger* getLogger() override { return mReal->getLogger(); }
    QXVLoggerStream getLogStream() override { return mReal->getLogStream(); }

    void fadeIn() override
    {
        // Logged before forwarding, so the entry is already in place while the real call is still
        // running.
        log.add ("fade in");
        mReal->fadeIn();
    }
    void waitForFadeout() override
    {
        log.add ("wait for fade-out");
        mReal->waitForFadeout();
    }
    float getCurrentCPUUsage() override { return mReal->getCurrentCPUUsage(); }
    void setCPUProfilingActive (bool active) override { mReal->setCPUProfilingActive (active); }
    float getLastBPM() override { return mReal->getLastBPM(); }
    bool didTimelineJustSkip() override { return mReal->didTimelineJustSkip(); }
    void performGlobalSessionStartActions() override { mReal->performGlobalSessionStartActions(); }
    void setIsLimiterOn (bool isOn) override { mReal->setIsLimiterOn (isOn); }
    void setShouldOutputMidiFromGraph (bool shouldOutput) override { mReal->setShouldOutputMidiFromGraph (shouldOutput); }

private:
    std::unique_ptr<juce::AudioProcessor> mProcessor;
    QXVProcessorInterface* mReal;
};
