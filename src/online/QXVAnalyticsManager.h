#pragma once

#include "QXVAnalyticsManagerInterface.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class QXVNewSessionFunnel;
class QXVRequestBase;

// Measures how a plug-in session is used and reports it to the web service's events endpoint.
// Pushes forward activity to the open session funnel, which opens at the first activity of a new
// session.
//
// Threads: the funnel is opened, fed and completed on the message thread only (pushes that arrive
// elsewhere are forwarded there). The audio thread only adds its audible time to an atomic total and
// stamps an atomic time; a 1000 ms timer on the message thread drains both into the funnel, opening
// it when the session is new, so a session whose first activity is audible output opens there too.
class QXVAnalyticsManager : public QXVAnalyticsManagerInterface,
                            public QXVProcessorAccess,
                            public QXVMessageListener,
                            public juce::AudioProcessorParameter::Listener,
                            private juce::Timer
{
public:
    explicit QXVAnalyticsManager (QXVProcessorInterface* processorInterface);
    ~QXVAnalyticsManager() override;

    void sendEvent (std::string_view eventName, QXVJsonWrap payload) override;
    nlohmann::json& getCache() override;
    void completeSessionFunnel (QXVFunnelCompletion completion) override;
    void pushSessionEvent (QXVEventType type) override;
    void pushClickEvent (std::string_view clickName, QXVJsonWrap payload) override;
    void pushActiveAudioGenerated (float seconds) override;
    void pushEditEvent (QXVCreationEditType type) override;

    void messageReceived (const QXVMessage* message) override;
    void parameterValueChanged (int parameterIndex, float value) override;
    void parameterGestureChanged (int parameterIndex, bool starting) override;

    // The open funnel, opening one when the session is new; null otherwise. Message thread.
    QXVNewSessionFunnel* _getSessionFunnel();
    bool hasOpenSessionFunnel() const noexcept { return mSessionFunnel != nullptr; }

    // Message thread: hands the audible time the audio thread counted since the last call to the
    // funnel (opening it when the session is new), split by whether the editor is open.
    void drainAudibleOutput();

    // Completes the funnel from a later message-thread call; nothing happens when this manager is
    // gone by then.
    void completeSessionFunnelLater (QXVFunnelCompletion completion);

    // Waits, up to the given time, until every event sent so far has left its pool. True when none
    // is left.
    bool waitForSentEvents (int timeoutMilliseconds);

    // How long shutdown waits for the session end to be sent: enough for a service that answers,
    // short enough that closing an instance never keeps the host waiting on the network.
    static constexpr int SHUTDOWN_EVENT_WAIT_MILLISECONDS = 20;
    // The wait shutdown uses: the one above. Test seam: a test that must see the end event arrive
    // lengthens it, as a busy machine may not even start the event's job that soon.
    static int getShutdownEventWaitMilliseconds() noexcept;
    static void setShutdownEventWaitMilliseconds (int milliseconds) noexcept;
    static constexpr int AUDIO_DRAIN_INTERVAL_MILLISECONDS = 1000;

private:
    // Shared with deferred calls, which run only while the manager is alive.
    struct Liveness
    {
        juce::CriticalSection lock;
        QXVAnalyticsManager* manager = nullptr;
    };

    void timerCallback() override;
    // The funnel (opened when the session is new) with its activity stamped now; null without one.
    QXVNewSessionFunnel* _getFunnelForActivity();
    // Runs the call now when on the message thread (or holding its lock), else posts it there.
    void _onMessageThread (std::function<void (QXVAnalyticsManager&)> call);

    std::shared_ptr<QXVNewSessionFunnel> mSessionFunnel;
    nlohmann::json mCache;
    std::shared_ptr<Liveness> mLiveness;
    std::vector<std::weak_ptr<QXVRequestBase>> mSentEvents;
    juce::CriticalSection mSentEventsLock;

    // Written by the audio thread.
    std::atomic<float> mPendingAudibleSeconds { 0.0f };
    std::atomic<juce::int64> mLastAudibleMs { 0 };

    JUCE_DECLARE_NON_COPYABLE (QXVAnalyticsManager)
};
