#pragma once

#include "QXVAnalyticsManagerInterface.h"
#include "frame/QXVMessageListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>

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
    void pushSessionEvent (QXVEventType type) override { ++mSessionEventCounts[type]; }
    void pushEditEvent (QXVCreationEditType type) override { ++mEditEventCounts[type]; }

    // What was counted so far; nothing is sent anywhere.
    int getSessionEventCount (QXVEventType type) const { return _countOf (mSessionEventCounts, type); }
    int getEditEventCount (QXVCreationEditType type) const { return _countOf (mEditEventCounts, type); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

private:
    template <typename Key>
    static int _countOf (const std::map<Key, int>& counts, Key key)
    {
        const auto found = counts.find (key);
        return found != counts.end() ? found->second : 0;
    }

    QXVProcessorInterface* mAnalyticsProcessorInterface;
    std::map<QXVEventType, int> mSessionEventCounts;
    std::map<QXVCreationEditType, int> mEditEventCounts;
    juce::NamedValueSet mCache;
};
