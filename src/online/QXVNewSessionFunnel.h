#pragma once

#include "QXVFunnelBase.h"

#include <juce_events/juce_events.h>

class QXVAnalyticsManager;

// One usage session of a plug-in instance: counts its activity, sends "v3_session_start" when it
// opens and "v3_session_end" when it completes, and completes itself after a stretch without
// activity. Lives on the message thread only; the audio thread reaches none of it (its audible
// output arrives through the manager's atomics, which the manager drains into the funnel).
class QXVNewSessionFunnel : public QXVFunnelBase,
                            public juce::Timer
{
public:
    QXVNewSessionFunnel (QXVProcessorInterface* processorInterface, QXVAnalyticsManager& manager);
    ~QXVNewSessionFunnel() override;

    void _funnelStarted() override;
    void _funnelCompleted() override;
    void timerCallback() override;

    QXVJsonWrap _getPayload() const;

    // Whether the host's window for the plug-in is open.
    static bool isEditorOpen (QXVProcessorInterface* processorInterface);

    int mSearchesTriggered = 0;
    int mPresetsSaved = 0;
    int mPresetsLoaded = 0;
    int mParameterEditCount = 0;
    int mMacroEditCount = 0;
    int mModulationCreatedCount = 0;
    int mDepthModulationCreatedCount = 0;
    int mTimerIntervalMs = 1000;
    int mIdleTimeoutWithEditorMs = 300000;
    int mIdleTimeoutWithoutEditorMs = 120000;
    juce::int64 mLastActivityMs = 0;
    float mAudioUIOpenSeconds = 0.0f;
    float mAudioUIClosedSeconds = 0.0f;
    float mAudioPreviewingSeconds = 0.0f;
    float mUIOpenSeconds = 0.0f;
    float mUIClosedSeconds = 0.0f;
    juce::int64 mLastTickMs = 0;

private:
    QXVAnalyticsManager& mManager;
};
