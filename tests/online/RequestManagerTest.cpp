/*
 * Tests the request manager a processor owns: how the reply to the start-up health request sets
 * the connection state, how reported completion statuses raise and clear the connection and
 * maintenance notifications, how queued requests announce activity, and that unloading does not
 * wait out the thread pool's stop time. Most tests build a processor with makeProcessor and wait
 * for its start-up requests before creating a MessageRecorder, so the recorded messages cover only
 * what the test itself causes. setWebServiceBase affects processors made after it and is set back
 * to an empty base once the test's processors are built.
 */
#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "online/QXVActionableIssueManager.h"
#include "online/QXVIssues.h"
#include "online/QXVPingTestRequest.h"
#include "online/QXVRequestManager.h"
#include "frame/QXVThreadPoolManager.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using Status = QXVRequestCompletionStatus;

namespace
{
// A bare request that is only ever handed to the manager. Its URL is under the .invalid domain, so
// it never reaches a service. The silent flag is what isSilent reports; the queue test below
// relies on it to decide whether a request that starts the queue announces itself.
class ReportingRequest : public QXVRequestBase
{
public:
    ReportingRequest (QXVProcessorInterface* processor, bool silent = false) : QXVRequestBase ("Reporting", processor), mSilent (silent)
    {
        mURL = "https://api.corvexa.invalid/none";
    }
    bool isSilent() const override { return mSilent; }

private:
    const bool mSilent;
};

// Counts the processor's actionable issues of every kind, so a zero means no notification of any
// type was left behind.
int issuesOf (OrbitoneAudioProcessor& processor)
{
    return processor.getActionableIssueManager()->getNumIssues();
}
} // namespace

TEST (RequestManager, HealthRepliesSetTheConnectionStateWithoutNotifications)
{
    LocalHttpServer server;
    // A server whose case must end as disconnected yet still finish within the text deadline
    // checked at the end of the loop.
    SilentServer silent;
    server.setReply ("/ok/api/v1/health", { 200, "{}" });
    server.setReply ("/missing/api/v1/health", { 404, "" });
    server.setReply ("/down/api/v1/health", { 503, "" });
    // The start-up update check reports what it meets as well: a service that is down is down for it too.
    server.setReply ("/down/api/v2/products/orbitone/versions/latest", { 503, "" });

    struct Case
    {
        juce::String base;
        bool connected;
    };
    // Any reply, even a 404, shows the service is reachable. A 503, a port with nothing listening
    // and the silent server all count as no connection.
    const Case cases[] = {
        { server.getBaseURL() + "/ok", true },
        { server.getBaseURL() + "/missing", true },
        { server.getBaseURL() + "/down", false },
        { "http://127.0.0.1:" + juce::String (findClosedPort()), false },
        { silent.getBaseURL(), false },
    };

    for (const auto& c : cases)
    {
        setWebServiceBase (c.base);
        // Taken before the processor exists, so the elapsed time includes the start-up requests
        // from their first tick until everything completes.
        const auto start = juce::Time::getMillisecondCounter();
        auto processor = makeProcessor();
        MessageRecorder messages (processor.get());
        auto* manager = processor->getRequestManagerInterface();

        ASSERT_TRUE (waitUntil ([&] { return messages.count ("ALL_NETWORKING_REQUESTS_COMPLETED") > 0; }, 20000)) << c.base;
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        // Lets messages posted after the completion message be delivered, so a duplicate
        // notification would still show up in the exact counts below.
        pumpMessages (50);

        EXPECT_TRUE (manager->connectionStatusInitialized()) << c.base;
        EXPECT_EQ (manager->hasNetworkConnection(), c.connected) << c.base;
        // Exactly one of GAINED or LOST is sent per processor, and the opposite one is never sent.
        EXPECT_EQ (messages.count ("NETWORK_CONNECTION_GAINED"), c.connected ? 1 : 0) << c.base;
        EXPECT_EQ (messages.count ("NETWORK_CONNECTION_LOST"), c.connected ? 0 : 1) << c.base;
        EXPECT_EQ (messages.count ("REQUEST_FINISHED"), 1) << c.base;
        EXPECT_EQ (messages.count ("ALL_NETWORKING_REQUESTS_COMPLETED"), 1) << c.base;
        EXPECT_EQ (manager->getNumQueuedRequests(), 0) << c.base;
        // Setting the state from the health reply must not leave an issue behind, whatever the
        // reply was.
        EXPECT_EQ (issuesOf (*processor), 0) << c.base;
        // Bounds the whole start-up by the text deadline plus a margin, so a server that never
        // answers cannot hold the start-up open.
        EXPECT_LT (elapsed, QXVRequestBase::TEXT_DEADLINE_MILLISECONDS + deadlineMarginMilliseconds()) << c.base;
    }
    setWebServiceBase ({});
}

TEST (RequestManager, ConnectionStateRaisesAndClearsNotifications)
{
    auto processor = makeProcessor();
    auto* manager = processor->getRequestManagerInterface();
    auto* issues = processor->getActionableIssueManager();
    // Let the start-up requests settle the state first (lost: the built-in base never resolves).
    ASSERT_TRUE (waitForStartUpRequests (*processor));
    MessageRecorder messages (processor.get());
    ReportingRequest request (processor.get());

    // Calls the manager directly as if the request had finished with this status and code,
    // skipping the network entirely.
    const auto report = [&] (Status status, std::optional<int> code) { manager->notifyOfConnectionStatus (&request, { status, code, std::nullopt }); };
    // The issue object passed in is used only for its type: decltype picks which issues
    // getIssuesOfType counts.
    const auto countOf = [&] (auto kind) { return (int) issues->getIssuesOfType<decltype (kind)>().size(); };

    report (Status::Success, 200);
    EXPECT_TRUE (manager->hasNetworkConnection());

    report (Status::NetworkFailure, std::nullopt);
    EXPECT_FALSE (manager->hasNetworkConnection());
    EXPECT_EQ (countOf (QXVIssues::ConnectionFailed (nullptr)), 1);

    // A second failure while the connection is already lost adds no second issue.
    report (Status::NetworkFailure, std::nullopt);
    EXPECT_EQ (issuesOf (*processor), 1);

    report (Status::FileFailure, std::nullopt);
    EXPECT_FALSE (manager->hasNetworkConnection());

    // A 404 is still a reply from the service, so it counts as connected and clears the
    // ConnectionFailed issue.
    report (Status::BadStatus, 404);
    EXPECT_TRUE (manager->hasNetworkConnection());
    EXPECT_EQ (issuesOf (*processor), 0);

    // A 503 turns the failed-connection issue into a maintenance issue, keeping one issue of
    // exactly one kind.
    report (Status::BadStatus, 503);
    EXPECT_EQ (countOf (QXVIssues::MaintenanceMode (nullptr)), 1);
    EXPECT_EQ (countOf (QXVIssues::ConnectionFailed (nullptr)), 0);

    // Forcing the update makes the manager re-report a lost connection even though it is already
    // lost, which replaces the maintenance issue with ConnectionFailed.
    request.mForcesConnectionStatusUpdate = true;
    report (Status::NetworkFailure, std::nullopt);
    EXPECT_EQ (countOf (QXVIssues::ConnectionFailed (nullptr)), 1);
    request.mForcesConnectionStatusUpdate = false;

    report (Status::JSONParseFailure, std::nullopt);
    EXPECT_TRUE (manager->hasNetworkConnection());
    EXPECT_EQ (issuesOf (*processor), 0);

    // A request that does not report connection status is ignored, so the connection regained by
    // the JSON failure stays.
    request.mReportsConnectionStatus = false;
    report (Status::NetworkFailure, std::nullopt);
    EXPECT_TRUE (manager->hasNetworkConnection());

    pumpMessages (50);
    juce::StringArray connectionMessages;
    for (const auto& id : messages.received)
        if (id.startsWith ("NETWORK_CONNECTION"))
            connectionMessages.add (id.fromLastOccurrenceOf ("_", false, false));
    // Trace: Success gives GAINED, the first NetworkFailure gives LOST, the repeat and FileFailure
    // send nothing, 404 gives GAINED, 503 gives LOST, the forced failure gives LOST again,
    // JSONParseFailure gives GAINED, and the non-reporting request sends nothing.
    EXPECT_EQ (connectionMessages.joinIntoString (" "), "GAINED LOST GAINED LOST LOST GAINED");
}

TEST (RequestManager, QueuesEachObjectOnceAndAnnouncesActivity)
{
    auto processor = makeProcessor();
    auto* manager = processor->getRequestManagerInterface();
    // The start-up requests are queued on the first tick after construction; let them pass first.
    ASSERT_TRUE (waitForStartUpRequests (*processor));
    MessageRecorder messages (processor.get());

    auto silentFirst = std::make_shared<ReportingRequest> (processor.get(), true);
    auto loud = std::make_shared<ReportingRequest> (processor.get());
    auto twin = std::make_shared<ReportingRequest> (processor.get());

    // processRequest returns the very pointer it was given, even for the second call with an
    // object that is already queued.
    EXPECT_EQ (manager->processRequest (silentFirst), silentFirst);
    EXPECT_EQ (manager->processRequest (silentFirst), silentFirst);
    EXPECT_EQ (manager->processRequest (loud), loud);
    EXPECT_EQ (manager->processRequest (twin), twin);
    // At most three, because silentFirst is queued only once, and some requests may already have
    // finished.
    EXPECT_LE (manager->getNumQueuedRequests(), 3);

    ASSERT_TRUE (waitUntil ([&] { return messages.count ("ALL_NETWORKING_REQUESTS_COMPLETED") == 1; }, 20000));
    pumpMessages (250);
    // No start announcement: the request that found the queue empty was silent, and the loud ones
    // that joined the busy queue did not announce.
    EXPECT_EQ (messages.count ("NETWORKING_REQUESTS_STARTED"), 0);
    // Three finishes for four calls confirms the duplicate call queued nothing new.
    EXPECT_EQ (messages.count ("REQUEST_FINISHED"), 3);
    EXPECT_EQ (messages.count ("ALL_NETWORKING_REQUESTS_COMPLETED"), 1);
    // The finish messages carry the request's identifier as their payload.
    EXPECT_TRUE (messages.payloads.contains (juce::var (loud->mRequestID)));
    // The manager's timer is stopped once its queue has drained.
    EXPECT_FALSE (dynamic_cast<QXVRequestManager*> (manager)->isTimerRunning());

    // A loud request into the empty queue announces itself.
    manager->processRequest (std::make_shared<ReportingRequest> (processor.get()));
    pumpMessages (10);
    EXPECT_EQ (messages.count ("NETWORKING_REQUESTS_STARTED"), 1);
    ASSERT_TRUE (waitUntil ([&] { return messages.count ("ALL_NETWORKING_REQUESTS_COMPLETED") == 2; }, 20000));
}

TEST (RequestManager, UnloadingWhileARequestWaitsOnASilentServerFinishesWithinThePoolsStopTime)
{
    SilentServer silent;
    // The silent base is needed only while the processor is built. Its start-up request still goes
    // to the silent server after the base is set back, which the wait below checks.
    setWebServiceBase (silent.getBaseURL());
    auto processor = makeProcessor();
    setWebServiceBase ({});

    // Waits until a request is actually connected and waiting, so the unload happens mid-request.
    ASSERT_TRUE (waitUntil ([&] { return silent.getNumConnections() > 0; }, 20000));
    const auto start = juce::Time::getMillisecondCounter();
    processor.reset();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    // Half the pool's stop timeout: the unload has to end the waiting request itself rather than
    // let the pool wait out its stop time.
    EXPECT_LT (elapsed, (juce::uint32) QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS / 2) << "the stop waited for the pool's stop time";
}
