#pragma once

#include "QXVAnalyticsManagerInterface.h"
#include "frame/QXVMessageListener.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Stand-in: usage events. Listens to every parameter; opens no usage session and sends nothing.
class QXVAnalyticsManager : public QXVAnalyticsManagerInterface,
                            public QXVMessageListener,
                            public juce::AudioProcessorParameter::Listener
{
public:
    explicit QXVAnalyticsManager (QXVProcessorInterface* processorInterface);
    ~QXVAnalyticsManager() override;

    bool hasOpenSessionFunnel() const override { return false; }
    void completeSessionFunnel (QXVFunnelCompletion) override {}
    void pushActiveAudioGenerated (float) override {}

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

private:
    QXVProcessorInterface* mAnalyticsProcessorInterface;
    juce::NamedValueSet mCache;
};
