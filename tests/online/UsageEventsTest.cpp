/*
 * Tests the usage events a processor posts to a local HTTP server scripted to answer the events
 * path, reading each posted JSON body back in the order it arrived. Tests drive the session by
 * gestures, pushes, clock advances and unloading, and check the start and end events and their
 * payloads. PinnedClock makes idle limits reachable without waiting, and is declared before the
 * fixture so the clock stays pinned while the processor unloads. Several tests reach into the
 * funnel's test-only members and fields to read or set its payload directly.
 */
#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVPresetManagerInterface.h"
#include "frame/QXVThreadPoolManager.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVAnalyticsManager.h"
#include "online/QXVNewSessionFunnel.h"
#include "online/QXVRequestManagerInterface.h"
#include "platform/QXVSystemInfo.h"
#include "platform/QXVWallClock.h"
#include "support/AllocationTrap.h"
#include "support/QueuedMessages.h"

#include <gtest/gtest.h>

#include <set>

using namespace orbitone::test;

namespace
{
// The one path the fixture scripts and filters on; other requests, such as the start-up version
// check, are left out of events().
const std::string EVENTS_PATH = "/api/v2/events";

// Pins the wall clock for its lifetime.
struct PinnedClock
{
    // Every later advanceTestTime moves from this start, in milliseconds since the epoch.
    explicit PinnedClock (juce::int64 start) { QXVWallClock::setTestTime (start); }
    ~PinnedClock() { QXVWallClock::clearTestTime(); }
};

// Owns the server and the processor. Its destructor resets the processor first, so the session end
// event leaves while the long shutdown wait and the service base are still in force.
struct EventsFixture
{
    LocalHttpServer server;
    std::unique_ptr<OrbitoneAudioProcessor> processor;

    // The default reply accepts every event; a test passes { 500, "no" } to make each post fail.
    explicit EventsFixture (ScriptedReply eventsReply = { 200, "{}" })
    {
        // The reply and the base are set before makeProcessor, so the processor's very first
        // requests already reach this server.
        server.setReply (EVENTS_PATH, eventsReply);
        setWebServiceBase (server.getBaseURL());
        // A closing instance waits for its session's end event to leave its pool until it has: a
        // busy machine may not start the event's job within the usual 20 ms, and a stop drops a job
        // that never started. (The bound only ends a broken run.)
        QXVAnalyticsManager::setShutdownEventWaitMilliseconds (20000);
        processor = makeProcessor();
    }

    ~EventsFixture()
    {
        // Unloading sends the session end event, and it must be posted before the wait is restored
        // and the base cleared.
        processor.reset();
        QXVAnalyticsManager::setShutdownEventWaitMilliseconds (QXVAnalyticsManager::SHUTDOWN_EVENT_WAIT_MILLISECONDS);
        setWebServiceBase ({});
    }

    // Tests need the concrete manager for members such as _getSessionFunnel and
    // hasOpenSessionFunnel.
    QXVAnalyticsManager& manager() { return *dynamic_cast<QXVAnalyticsManager*> (processor->getAnalyticsManagerInterface()); }

    // A begin and end pair with no value change between. As the tests show, the first such pair
    // opens the session and each pair counts one parameter edit.
    void gesture (int parameterIndex = 0)
    {
        auto* parameter = processor->getParameters()[parameterIndex];
        parameter->beginChangeGesture();
        parameter->endChangeGesture();
    }

    // The events the server has received, in order.
    std::vector<nlohmann::json> events() const
    {
        // nlohmann::json::parse throws on a body that is not JSON, which would end the test.
        std::vector<nlohmann::json> found;
        for (const auto& request : server.getRequests())
            if (request.path == EVENTS_PATH)
                found.push_back (nlohmann::json::parse (request.body));
        return found;
    }

    bool waitForEvents (size_t count)
    {
        // At least count events within 20 s; tests that need an exact number check the size
        // afterwards.
        return waitUntil ([&] { return events().size() >= count; }, 20000);
    }
};
} // namespace

TEST (UsageEvents, TheFirstGestureSendsOneSessionStartWithTheContext)
{
    EventsFixture f;
    // Until the first gesture the session info still marks the session as new.
    EXPECT_TRUE (f.processor->getSessionInfo()->getValueTree().getProperty (QXVSessionInfoDefines::IsNewSession));
    // Recorded from before the gesture, so any message the post triggers is seen.
    MessageRecorder messages (f.processor.get());

    f.gesture (3);
    ASSERT_TRUE (f.waitForEvents (1));
    // Leaves time for an unwanted second event to arrive before the count is checked.
    pumpMessages (200);

    const auto requests = f.server.getRequests();
    // Dereferenced without a check, which relies on waitForEvents having seen one events request.
    const auto sent = std::find_if (requests.begin(), requests.end(), [] (const auto& r) { return r.path == EVENTS_PATH; });
    EXPECT_EQ (sent->method, "POST");
    EXPECT_EQ (sent->header ("Content-Type"), "application/json");
    // Compact, members sorted: the payload comes first.
    EXPECT_EQ (sent->body.rfind ("{\"event_json\":{", 0), 0u) << sent->body;

    const auto events = f.events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0]["event_name"], "v3_session_start");
    const auto& payload = events[0]["event_json"];
    const auto& context = QXVSystemInfo::getContext();
    EXPECT_EQ (payload["product_identifier"], "orbitone");
    EXPECT_EQ (payload["product_version"], "1.2.0");
    EXPECT_EQ (payload["host_app"], f.processor->getProcessorSettings()->getHostTypeString().toStdString());
    EXPECT_EQ (payload["operating_system"], context.operatingSystem.toStdString());
    EXPECT_TRUE (juce::String (payload["operating_system"].get<std::string>()).startsWith ("Linux "));
    EXPECT_EQ (payload["cpu_model"], context.cpuModel.toStdString());
    EXPECT_EQ (payload["region"], context.region.toStdString());
    EXPECT_EQ (payload["wrapper_type"], "Undefined");
    EXPECT_EQ (payload["entry_point"], "ProductOpened");
    EXPECT_EQ (payload["exit_point"], "Uninitialized");
    EXPECT_EQ (payload["plugin_destroyed"], false);
    EXPECT_EQ (payload["parameter_edit_count"], 0) << "the opening push is counted after the start event";
    EXPECT_EQ (payload["session_type"], "abandoned");
    EXPECT_EQ (payload["successful_session"], false);
    EXPECT_EQ (payload["last_view_opened"], "");
    EXPECT_EQ (payload["funnel_id"].get<std::string>().size(), 32u);
    // The payload carries exactly 33 keys.
    EXPECT_EQ (payload.size(), 26u + 7u);

    // Sending the start event clears the new-session mark.
    EXPECT_FALSE (f.processor->getSessionInfo()->getValueTree().getProperty (QXVSessionInfoDefines::IsNewSession));
    EXPECT_EQ (messages.count ("NETWORKING_REQUESTS_STARTED"), 0) << "events are silent";
}

TEST (UsageEvents, GesturesThenUnloadingSendTheSessionEndWithTheSameFunnel)
{
    EventsFixture f;
    constexpr int numGestures = 5;
    for (int i = 0; i < numGestures; ++i)
        f.gesture (i);
    // Moves a value without a gesture; the end event's count below stays at the number of
    // gestures.
    f.processor->getParameters()[0]->setValueNotifyingHost (0.3f); // value changes never count
    ASSERT_TRUE (f.waitForEvents (1));

    // Unloading completes the session; the fixture's 20 s shutdown wait lets the end event leave.
    f.processor.reset();
    ASSERT_TRUE (f.waitForEvents (2));

    const auto events = f.events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1]["event_name"], "v3_session_end");
    const auto& end = events[1]["event_json"];
    EXPECT_EQ (end["funnel_id"], events[0]["event_json"]["funnel_id"]);
    // Five gestures on parameters 0 to 4 give five edits here, while the start event reported 0.
    EXPECT_EQ (end["parameter_edit_count"], numGestures);
    EXPECT_EQ (end["exit_point"], "ProductExit");
    EXPECT_EQ (end["plugin_destroyed"], true);
}

TEST (UsageEvents, IdlenessCompletesTheSessionOnlyBeyondTheLimit)
{
    // Pinned before the fixture so the session's start time is read from the pinned clock.
    PinnedClock clock (1'700'000'000'000);
    EventsFixture f;
    f.gesture();
    ASSERT_TRUE (f.waitForEvents (1));

    auto* funnel = f.manager()._getSessionFunnel();
    ASSERT_NE (funnel, nullptr);
    // 120000 ms, exactly the idle limit, which the test expects not to complete the session.
    QXVWallClock::advanceTestTime (120000);
    funnel->timerCallback();
    // Drains the message queue, so a completion queued by the timer would already have run.
    ASSERT_TRUE (deliverEverythingQueued()); // a completion would be queued for the message thread
    ASSERT_TRUE (f.manager().hasOpenSessionFunnel()) << "exactly the limit is not yet idle";

    // One more millisecond, 120001 ms in all, is beyond the limit; the timer only queues the
    // completion, so the session is still open right after it.
    QXVWallClock::advanceTestTime (1);
    funnel->timerCallback();
    EXPECT_TRUE (f.manager().hasOpenSessionFunnel()) << "completed later, on the message thread";
    ASSERT_TRUE (waitUntil ([&] { return ! f.manager().hasOpenSessionFunnel(); }, 20000));
    ASSERT_TRUE (f.waitForEvents (2));

    const auto end = f.events()[1]["event_json"];
    EXPECT_EQ (end["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["plugin_destroyed"], false);
    // 120000 + 1 ms of idleness gives 120.001 s, all of it with no UI open.
    EXPECT_NEAR (end["ui_closed_duration_sec"].get<double>(), 120.001, 1e-3);
    EXPECT_NEAR (end["elapsed_time_seconds"].get<double>(), 120.001, 1e-3);

    // The session is over: nothing opens again, and unloading sends nothing more.
    f.gesture();
    f.processor.reset();
    EXPECT_EQ (f.events().size(), 2u);
}

TEST (UsageEvents, AudibleOutputKeepsTheSessionAliveAndAPendingIdleCompletionOutlivesNothing)
{
    PinnedClock clock (1'700'000'000'000);
    EventsFixture f;
    f.gesture();
    ASSERT_TRUE (f.waitForEvents (1));
    auto* funnel = f.manager()._getSessionFunnel();

    // Audio at 100 s, then another 100 s: 200 s since the gesture but only 100 s since the audio,
    // so the session stays open.
    QXVWallClock::advanceTestTime (100000);
    f.manager().pushActiveAudioGenerated (0.5f);
    QXVWallClock::advanceTestTime (100000);
    funnel->timerCallback();
    ASSERT_TRUE (deliverEverythingQueued());
    EXPECT_TRUE (f.manager().hasOpenSessionFunnel());

    // Idle now; the deferred completion is still queued when the plug-in goes.
    QXVWallClock::advanceTestTime (130000);
    funnel->timerCallback();
    f.processor.reset();
    ASSERT_TRUE (f.waitForEvents (2));
    // Gives the stale queued completion a chance to run; the count below shows it sends nothing
    // and the end reads ProductExit, not EngagementTimeout.
    pumpMessages (50);

    const auto events = f.events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1]["event_json"]["exit_point"], "ProductExit");
    // The 0.5 pushed at 100 s reaches the end event.
    EXPECT_NEAR (events[1]["event_json"]["audio_generated_ui_closed"].get<double>(), 0.5, 1e-6);
}

TEST (UsageEvents, AFailingEventsServerIsNotRetriedAndChangesNothingElse)
{
    EventsFixture f ({ 500, "no" });
    auto* requests = f.processor->getRequestManagerInterface();
    // Start-up requests finish first, so the connection state and issue count taken next are
    // settled baselines.
    ASSERT_TRUE (waitForStartUpRequests (*f.processor));
    const auto connected = requests->hasNetworkConnection();
    const auto numIssues = f.processor->getActionableIssueManager()->getNumIssues();
    auto messages = std::make_unique<MessageRecorder> (f.processor.get());
    // Only log text written after this offset is searched.
    const auto logStart = logLength();

    f.gesture();
    ASSERT_TRUE (f.waitForEvents (1));
    // The failure is logged once the reply has arrived; a retry would follow within moments.
    ASSERT_TRUE (waitUntil ([&] { return logTextSince (logStart).contains ("event post failure: name=v3_session_start"); }, 20000))
        << logTextSince (logStart);
    // A 500 ms window in which a retry would show up as a second request.
    pumpMessages (500);

    EXPECT_EQ (f.server.countRequestsTo (EVENTS_PATH), 1);
    EXPECT_EQ (requests->hasNetworkConnection(), connected);
    EXPECT_EQ (f.processor->getActionableIssueManager()->getNumIssues(), numIssues);
    EXPECT_EQ (messages->count ("NETWORKING_REQUESTS_STARTED"), 0);
    EXPECT_EQ (messages->count ("NETWORK_CONNECTION_LOST"), 0);
    EXPECT_TRUE (logTextSince (logStart).contains ("event post failure: name=v3_session_start")) << logTextSince (logStart);

    // The recorder is dropped before the processor it was given.
    messages.reset();
    f.processor.reset();
    EXPECT_TRUE (waitUntil ([&] { return f.server.countRequestsTo (EVENTS_PATH) >= 2; }, 20000));
    pumpMessages (200);
    // The failing end event is also posted once, with no retry.
    EXPECT_EQ (f.server.countRequestsTo (EVENTS_PATH), 2) << "the end event is sent once as well";
}

TEST (UsageEvents, AnEventsRequestGoesToTheEventsPathWithItsOwnRequestID)
{
    EventsFixture f;
    // The payload's product_version 9.9.9 is replaced by the context's 1.2.0.
    f.manager().sendEvent ("custom_event", make_payload ({ { "product_version", "9.9.9" }, { "k", 1 } }));
    f.manager().sendEvent ("custom_event", make_payload ({ { "k", 1 } }));
    ASSERT_TRUE (f.waitForEvents (2));

    const auto events = f.events();
    EXPECT_EQ (events[0]["event_json"]["product_version"], "1.2.0") << "context keys replace the payload's";
    EXPECT_EQ (events[0]["event_json"]["k"], 1);
    const auto requests = f.server.getRequests();
    // Two distinct X-Request-ID values prove each request carried its own.
    std::set<std::string> ids;
    for (const auto& r : requests)
        if (r.path == EVENTS_PATH)
            ids.insert (r.header ("X-Request-ID"));
    EXPECT_EQ (ids.size(), 2u);

    // QXVJsonWrap rejects a JSON array with std::invalid_argument.
    EXPECT_THROW (static_cast<void> (QXVJsonWrap (nlohmann::json::array())), std::invalid_argument);
}

TEST (UsageEvents, PushesCountTheirKindsAndClicksUpdateTheCache)
{
    EventsFixture f;
    auto& manager = f.manager();
    // The first push opens the session; SubPresetLoaded itself adds to no count.
    manager.pushSessionEvent (QXVEventType::SubPresetLoaded); // opens, counts nothing
    manager.pushSessionEvent (QXVEventType::PresetLoaded);
    manager.pushSessionEvent (QXVEventType::PresetSaved);
    manager.pushSessionEvent (QXVEventType::SearchTriggered);
    manager.pushEditEvent (QXVCreationEditType::MacroEdit);
    manager.pushEditEvent (QXVCreationEditType::ModulationCreated);
    manager.pushEditEvent (QXVCreationEditType::DepthModulationCreated);
    manager.pushClickEvent ("panel_opened", make_payload ({}));
    manager.pushClickEvent ("view_opened", make_payload ({ { "name", "main" } }));
    // A misspelled name is ignored, so last_panel_opened stays null: "panel_opened" above carried
    // no name.
    manager.pushClickEvent ("panel_opene", make_payload ({ { "name", "ignored" } }));

    // Reads the open funnel's payload directly, without sending anything.
    const auto payload = manager._getSessionFunnel()->_getPayload().get();
    EXPECT_EQ (payload["presets_loaded"], 1);
    EXPECT_EQ (payload["presets_saved"], 1);
    EXPECT_EQ (payload["searches_triggered"], 1);
    EXPECT_EQ (payload["macro_edit_count"], 1);
    EXPECT_EQ (payload["modulation_created_count"], 1);
    EXPECT_EQ (payload["depth_modulation_created_count"], 1);
    EXPECT_EQ (payload["parameter_edit_count"], 0);
    EXPECT_TRUE (payload["last_panel_opened"].is_null());
    EXPECT_EQ (payload["last_view_opened"], "main");

    // Completing twice sends one end.
    manager.completeSessionFunnel (QXVFunnelCompletion::EngagementTimeout);
    manager.completeSessionFunnel (QXVFunnelCompletion::EngagementTimeout);
    // The start event plus exactly one end, despite two completions.
    ASSERT_TRUE (f.waitForEvents (2));
    pumpMessages (200);
    EXPECT_EQ (f.events().size(), 2u);
}

TEST (SessionFunnel, ScoresAndSessionTypesFollowTheActivity)
{
    struct Case
    {
        const char* name;
        float uiOpen, previewing, audioOpen, audioClosed;
        int parameterEdits, macroEdits, modulations, depthModulations, presetsLoaded, presetsSaved, searches;
        QXVFunnelCompletion completion;
        double macro, edits, browsing, creation;
        bool successful;
        const char* type;
    };
    using C = QXVFunnelCompletion;
    // Each row gives the activity, the completion, then the expected macro, edits, browsing and
    // creation scores, success flag and session type; the creation score can go negative, as in
    // the short exit.
    const Case cases[] = {
        { "sound design by idleness", 300, 0, 40, 0, 10, 0, 0, 0, 2, 0, 0, C::EngagementTimeout, 1.5, 7.5, 0, 14.80, false, "sound_design" },
        { "long and successful", 1000, 30, 100, 80, 20, 3, 2, 1, 1, 1, 2, C::ProductExit, 1.575, 9.9, 2.5, 23.12, true, "sound_design" },
        { "browsing only", 60, 100, 0, 0, 0, 0, 0, 0, 0, 0, 4, C::EngagementTimeout, 0, 0, 13.3, 6.65, false, "browsing_only" },
        { "preset focused", 600, 0, 15, 25, 3, 1, 0, 0, 3, 0, 0, C::EngagementTimeout, 2.5, 1.65, 0, 11.95, true, "preset_focused" },
        { "short exit", 120, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, C::ProductExit, 0, 0, 0, -7.20, false, "abandoned" },
    };

    EventsFixture f;
    for (const auto& c : cases)
    {
        // Each case builds its own funnel on the fixture's processor and manager and sets its
        // fields directly, so the scores depend only on the row.
        QXVNewSessionFunnel funnel (f.processor.get(), f.manager());
        // Starting 2000 ms ago makes the elapsed time about 2 s, so ui_open_ratio is expected near
        // uiOpen / 2.0: 300 s open gives 150, within 1% since the elapsed time drifts slightly.
        funnel.mStartTimeMs = QXVWallClock::nowMilliseconds() - 2000;
        funnel.mUIOpenSeconds = c.uiOpen;
        funnel.mAudioPreviewingSeconds = c.previewing;
        funnel.mAudioUIOpenSeconds = c.audioOpen;
        funnel.mAudioUIClosedSeconds = c.audioClosed;
        funnel.mParameterEditCount = c.parameterEdits;
        funnel.mMacroEditCount = c.macroEdits;
        funnel.mModulationCreatedCount = c.modulations;
        funnel.mDepthModulationCreatedCount = c.depthModulations;
        funnel.mPresetsLoaded = c.presetsLoaded;
        funnel.mPresetsSaved = c.presetsSaved;
        funnel.mSearchesTriggered = c.searches;
        funnel.mCompletion = c.completion;

        const auto payload = funnel._getPayload().get();
        EXPECT_NEAR (payload["macro_score"].get<double>(), c.macro, 1e-4) << c.name;
        EXPECT_NEAR (payload["edits_intensity_score"].get<double>(), c.edits, 1e-4) << c.name;
        EXPECT_NEAR (payload["browsing_score"].get<double>(), c.browsing, 1e-2) << c.name;
        EXPECT_NEAR (payload["creation_success_score"].get<double>(), c.creation, 5e-3) << c.name;
        EXPECT_EQ (payload["successful_session"], c.successful) << c.name;
        EXPECT_EQ (payload["session_type"], c.type) << c.name;
        EXPECT_NEAR (payload["ui_open_ratio"].get<double>(), c.uiOpen / 2.0, c.uiOpen * 0.01) << c.name;
    }
}

TEST (SessionFunnel, AStateFromAnOlderProductOpensNoSession)
{
    struct Case
    {
        const char* version;
        bool restoring;
        bool staysNew;
    };
    // Restoring a state saved by a version below 1.2.0, such as 1.1.9 or 0.0.0, ends the session's
    // newness; 1.2.0, 1.3.0 and 1.2 keep it, as does any version when not restoring.
    const Case cases[] = { { "1.1.9", true, false }, { "0.0.0", true, false }, { "1.2.0", true, true },
                           { "1.3.0", true, true },  { "1.2", true, true },     { "1.1.9", false, true } };
    for (const auto& c : cases)
    {
        EventsFixture f;
        f.processor->getPresetManagerInterface()->getCurrentPresetInfo()->version = c.version;
        // The property is read right after the post, so the test expects the validation to take
        // effect at once.
        f.processor->getMessageManagerInterface()->postMessage ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS", c.restoring);
        EXPECT_EQ ((bool) f.processor->getSessionInfo()->getValueTree().getProperty (QXVSessionInfoDefines::IsNewSession), c.staysNew) << c.version;
        f.gesture();
        // Drains the queue so any session opened by the gesture exists before hasOpenSessionFunnel
        // is asked.
        ASSERT_TRUE (deliverEverythingQueued());
        EXPECT_EQ (f.manager().hasOpenSessionFunnel(), c.staysNew) << c.version;
    }
}

TEST (UsageEvents, NoAllocationOnTheAudioThreadWhileASessionOpensWithAudibleOutputFirst)
{
    // The allocation count cannot be taken in sanitizer builds.
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "sanitizer builds own malloc";

    EventsFixture f;
    auto& processor = *f.processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    const auto runOne = [&]
    {
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, 256);
        processor.processBlock (block, midi);
    };
    // Four warm-up blocks run outside the counted scope.
    for (int i = 0; i < 4; ++i)
        runOne();
    ASSERT_GT (block.getMagnitude (0, 256), 0.0f) << "the output must be audible";

    {
        const ScopedAllocationCount allocations;
        // 64 counted blocks, all of which must allocate nothing.
        for (int i = 0; i < 64; ++i)
            runOne();
        EXPECT_EQ (allocations.count(), 0);
    }
    // The audio thread only reports audible output; opening the session is left to the message
    // thread.
    EXPECT_FALSE (f.manager().hasOpenSessionFunnel()) << "the audio thread opens nothing";

    ASSERT_TRUE (f.waitForEvents (1)) << "the message thread opens the session from the audible output";
    EXPECT_EQ (f.events()[0]["event_name"], "v3_session_start");
    // The start event reports no audio yet, although audio opened the session.
    EXPECT_EQ (f.events()[0]["event_json"]["audio_generated_ui_closed"], 0.0);

    processor.releaseResources();
    f.processor.reset();
    ASSERT_TRUE (f.waitForEvents (2));
    const auto events = f.events();
    ASSERT_EQ (events.size(), 2u);
    // All 4 + 64 = 68 blocks of 256 samples at 48 kHz are counted: 68 × 256 / 48000 ≈ 0.363 s of
    // audio with the UI closed.
    EXPECT_NEAR (events[1]["event_json"]["audio_generated_ui_closed"].get<double>(), 68 * 256 / 48000.0, 1e-3);
}
