/*
 * Tests the request classes' HTTP exchange against a LocalHttpServer. ServedProcessor points the
 * web service base at the server before building a processor, and restores the built-in bases
 * after destroying it. Each test then runs requests with processBlocking and checks the returned
 * response, the stored mResponse, the callbacks and what the server recorded. The checks cover
 * standard headers and ids, status mapping, the one-time retry, reply-size and deadline limits,
 * download file handling, write-access failures and stopping a running download from its thread
 * pool.
 */
#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "online/QXVCheckForUpdateRequest.h"
#include "online/QXVDownloadRequest.h"
#include "online/QXVPingTestRequest.h"
#include "online/QXVRequestManagerInterface.h"
#include "frame/QXVThreadPoolManager.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>
#include <regex>

using namespace orbitone::test;
using Status = QXVRequestCompletionStatus;

namespace
{
// A plain request whose callbacks only count calls, and whose retry choice is fixed at
// construction.
class TestRequest : public QXVRequestBase
{
public:
    TestRequest (QXVProcessorInterface* processor, const juce::String& url, bool retries = false)
        : QXVRequestBase ("Test Request", processor), mRetries (retries)
    {
        // Set directly, so the request goes to any URL a case chooses rather than a built-in
        // endpoint.
        mURL = url;
        mSuccessCallback = [this] (const QXVRequestResponse&) { ++successCalls; };
        mFailureCallback = [this] (const QXVRequestResponse&) { ++failureCalls; };
    }

    // Consulted after a failed exchange. The retry test below shows it takes effect at most once
    // in an object's life.
    bool shouldRetry (const QXVRequestResponse&) override { return mRetries; }

    int successCalls = 0;
    int failureCalls = 0;

private:
    const bool mRetries;
};

// Both values are unsigned 32-bit numbers, so the subtraction stays right across a counter wrap.
// For example, 5 minus 4294967291 gives 10.
double millisecondsSince (juce::uint32 start) { return (double) (juce::Time::getMillisecondCounter() - start); }

struct ServedProcessor
{
    // The base must be written before the processor is built, because only processors created
    // afterwards read it. The destructor destroys the processor before clearing the base.
    ServedProcessor() { setWebServiceBase (server.getBaseURL()); processor = makeProcessor(); }
    ~ServedProcessor() { processor.reset(); setWebServiceBase ({}); }

    LocalHttpServer server;
    std::unique_ptr<OrbitoneAudioProcessor> processor;
};

void expectStandardHeadersAndNoBody (const RecordedRequest& request)
{
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.header ("User-Agent"), "Corvexa Client/Orbitone/1.2.0");
    // The id must be a lowercase version-4 UUID: a 4 starts the third group and 8, 9, a or b
    // starts the fourth.
    EXPECT_TRUE (std::regex_match (request.header ("X-Request-ID"),
                                   std::regex ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")))
        << request.header ("X-Request-ID");
    EXPECT_FALSE (request.hasHeader ("Content-Type"));
    EXPECT_TRUE (request.body.empty());
}
} // namespace

TEST (RequestExchange, HealthAndLatestVersionRequestsCarryTheStandardHeadersAndNoBody)
{
    ServedProcessor served;
    served.server.setReply ("/api/v1/health", { 200, "{}" });
    served.server.setReply ("/api/v2/products/orbitone/versions/latest", { 200, R"({"version":"1.3.0","changelog":"x"})" });

    QXVPingTestRequest ping (served.processor.get());
    QXVCheckForUpdateRequest latest (served.processor.get());
    EXPECT_TRUE (ping.processBlocking().isSuccessful());
    const auto reply = latest.processBlocking();
    ASSERT_TRUE (reply.isSuccessful());
    EXPECT_EQ (reply.body, juce::String (R"({"version":"1.3.0","changelog":"x"})"));

    const auto requests = served.server.getRequests();
    std::vector<RecordedRequest> ours;
    // The processor's own start-up requests also reach the server, so only the two ids made here
    // are kept.
    for (const auto& request : requests)
        if (request.header ("X-Request-ID") == ping.mRequestID.toStdString() || request.header ("X-Request-ID") == latest.mRequestID.toStdString())
            ours.push_back (request);
    ASSERT_EQ (ours.size(), 2u);

    EXPECT_EQ (ours[0].path, "/api/v1/health");
    EXPECT_TRUE (ours[0].query.empty());
    EXPECT_EQ (ours[1].path, "/api/v2/products/orbitone/versions/latest");
    // The latest-version request passes the client's own version, the one in the User-Agent, as
    // its only query field.
    EXPECT_EQ (ours[1].query, (std::multimap<std::string, std::string> { { "product_version", "1.2.0" } }));
    for (const auto& request : ours)
        expectStandardHeadersAndNoBody (request);

    // The start-up health request went out too, with an id of its own.
    std::set<std::string> ids;
    for (const auto& request : requests)
        ids.insert (request.header ("X-Request-ID"));
    // The set is as large as the list, so no two requests share an id.
    EXPECT_EQ (ids.size(), requests.size());
}

TEST (RequestExchange, OnlyA200IsSuccessAndTextRequestsAreNotRetried)
{
    ServedProcessor served;
    struct Case
    {
        int serverStatus;
        Status status;
        std::optional<int> code;
    };
    // Only 200 counts as success. Other 2xx codes are BadStatus, and every case keeps the server's
    // code.
    const Case cases[] = { { 200, Status::Success, 200 }, { 204, Status::BadStatus, 204 }, { 201, Status::BadStatus, 201 },
                           { 404, Status::BadStatus, 404 }, { 500, Status::BadStatus, 500 }, { 503, Status::BadStatus, 503 } };

    for (const auto& c : cases)
    {
        const auto path = "/status/" + std::to_string (c.serverStatus);
        served.server.setReply (path, { c.serverStatus, "body " + std::to_string (c.serverStatus) });

        QXVPingTestRequest ping (served.processor.get());
        ping.mURL = served.server.getBaseURL() + path;
        const auto response = ping.processBlocking();
        EXPECT_EQ (response.status, c.status) << c.serverStatus;
        EXPECT_EQ (response.code, c.code) << c.serverStatus;
        // Each path is hit exactly once, so a failing text request is not retried.
        EXPECT_EQ (served.server.countRequestsTo (path), 1) << c.serverStatus;
        ASSERT_TRUE (ping.mResponse.has_value());
        EXPECT_EQ (ping.mResponse->status, c.status);
        EXPECT_EQ (ping.getState(), QXVRequestState::Done);
    }
}

TEST (RequestExchange, CallbacksRunOnlyWhenBothAreSetAndARetryHappensOnceInTheObjectsLife)
{
    ServedProcessor served;
    served.server.setReply ("/fails", { 500, "no" });

    // The first run makes two hits, the original and one retry, and the failure callback runs once
    // for the whole run. A second run adds only one hit, because the retry is already spent.
    TestRequest retrying (served.processor.get(), served.server.getBaseURL() + "/fails", true);
    EXPECT_EQ (retrying.processBlocking().code, 500);
    EXPECT_EQ (served.server.countRequestsTo ("/fails"), 2);
    EXPECT_EQ (retrying.failureCalls, 1);
    EXPECT_EQ (retrying.successCalls, 0);
    retrying.processBlocking();
    EXPECT_EQ (served.server.countRequestsTo ("/fails"), 3);

    TestRequest oneCallback (served.processor.get(), served.server.getBaseURL() + "/fails");
    int calls = 0;
    // With the success callback cleared, the failure callback is skipped too, so callbacks run
    // only when both are set.
    oneCallback.mSuccessCallback = {};
    oneCallback.mFailureCallback = [&] (const QXVRequestResponse&) { ++calls; };
    oneCallback.processBlocking();
    EXPECT_EQ (calls, 0);
}

TEST (RequestExchange, ReplyLimitsAndUnreachableServersEndAsNetworkFailuresWithinTheDeadline)
{
    ServedProcessor served;
    SilentServer silent;
    // One byte over the limit fails, while exactly the limit succeeds, so the limit includes its
    // own value.
    served.server.setReply ("/huge", { 200, std::string ((size_t) QXVRequestBase::MAX_TEXT_REPLY_BYTES + 1, 'x') });
    served.server.setReply ("/largest", { 200, std::string ((size_t) QXVRequestBase::MAX_TEXT_REPLY_BYTES, 'x') });
    served.server.setReply ("/slow", { 200, "late", 10000 });

    struct Case
    {
        juce::String url;
        Status status;
    };
    const Case cases[] = {
        { served.server.getBaseURL() + "/huge", Status::NetworkFailure },
        { served.server.getBaseURL() + "/largest", Status::Success },
        { served.server.getBaseURL() + "/slow", Status::NetworkFailure },
        { silent.getBaseURL() + "/api/v1/health", Status::NetworkFailure },
        { "http://127.0.0.1:" + juce::String (findClosedPort()) + "/api/v1/health", Status::NetworkFailure },
    };

    for (const auto& c : cases)
    {
        TestRequest request (served.processor.get(), c.url);
        const auto start = juce::Time::getMillisecondCounter();
        const auto response = request.processBlocking();
        const auto elapsed = millisecondsSince (start);
        EXPECT_EQ (response.status, c.status) << c.url;
        // A failed exchange carries neither code nor body, and calls the failure callback once.
        if (c.status != Status::Success)
        {
            EXPECT_FALSE (response.code.has_value()) << c.url;
            EXPECT_FALSE (response.body.has_value()) << c.url;
            EXPECT_EQ (request.failureCalls, 1) << c.url;
        }
        // Every case, the successful one included, must end within the text deadline plus the
        // margin.
        EXPECT_LT (elapsed, QXVRequestBase::TEXT_DEADLINE_MILLISECONDS + deadlineMarginMilliseconds()) << c.url;
    }
}

TEST (RequestExchange, DownloadRetriesOnceAndLeavesNoPartialFile)
{
    ServedProcessor served;
    const auto folder = getTemporaryHome().getChildFile ("downloads").getChildFile ("nested");
    // Starting with no folder shows the download makes the missing nested folders itself.
    folder.deleteRecursively();
    const auto target = folder.getChildFile ("Orbitone v1.3.0.tar.gz");

    served.server.setReply ("/missing.tar.gz", { 404, "gone", 0, "text/plain" });
    {
        QXVDownloadRequest download (served.processor.get());
        download.initialize (served.server.getBaseURL() + "/missing.tar.gz", "Installer", target);
        const auto response = download.processBlocking();
        EXPECT_EQ (response.status, Status::BadStatus);
        EXPECT_EQ (response.code, 404);
        // Unlike text requests, a download that gets a 404 is tried twice.
        EXPECT_EQ (served.server.countRequestsTo ("/missing.tar.gz"), 2);
        EXPECT_TRUE (folder.isDirectory());
        // The folder exists but is empty, so a failed transfer leaves no partial file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    // A previous file is removed before the transfer, so a failed one leaves nothing behind.
    ASSERT_TRUE (target.replaceWithText ("old installer"));
    {
        QXVDownloadRequest download (served.processor.get());
        download.initialize ("http://127.0.0.1:" + juce::String (findClosedPort()) + "/x.tar.gz", "Installer", target);
        EXPECT_EQ (download.processBlocking().status, Status::NetworkFailure);
        // The old installer is gone as well, because it is removed before the transfer starts.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    const std::string payload (200000, 'p');
    served.server.setReply ("/good.tar.gz", { 200, payload, 0, "application/gzip" });
    {
        QXVDownloadRequest download (served.processor.get());
        download.initialize (served.server.getBaseURL() + "/good.tar.gz", "Installer", target);
        const auto response = download.processBlocking();
        EXPECT_EQ (response.status, Status::Success);
        EXPECT_EQ (target.loadFileAsString().toStdString(), payload);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // A successful download makes one request.
        EXPECT_EQ (served.server.countRequestsTo ("/good.tar.gz"), 1);
        const auto request = served.server.getRequests().back();
        // Downloads send no X-Request-ID header.
        EXPECT_FALSE (request.hasHeader ("X-Request-ID"));
    }
}

TEST (RequestExchange, DownloadWithoutWriteAccessFailsBeforeAnyTraffic)
{
    ServedProcessor served;
    const auto folder = getTemporaryHome().getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("file.bin");
    ASSERT_TRUE (target.replaceWithText ("x"));
    // A file in place of the target's folder cannot be made writable.
    const auto blocked = target.getChildFile ("below-a-file.bin");

    QXVDownloadRequest download (served.processor.get());
    download.initialize (served.server.getBaseURL() + "/f", "Installer", blocked);
    const auto response = download.processBlocking();
    // The target's parent is a regular file, so the request ends as PermissionsFailure and the
    // server sees no request for the path.
    EXPECT_EQ (response.status, Status::PermissionsFailure);
    EXPECT_EQ (served.server.countRequestsTo ("/f"), 0);
}

TEST (RequestExchange, AStoppedDownloadEndsEarlyAndLeavesNothingBehind)
{
    ServedProcessor served;
    SilentServer silent;
    const auto folder = getTemporaryHome().getChildFile ("stopped-download");
    folder.deleteRecursively();

    // The test keeps ownership while the pool gets a raw pointer, so mResponse can still be read
    // after the pool stops.
    auto download = std::make_shared<QXVDownloadRequest> (served.processor.get());
    download->initialize (silent.getBaseURL() + "/installer.tar.gz", "Installer", folder.getChildFile ("installer.tar.gz"));

    QXVThreadPool pool (1, "Download");
    pool.addJob (download.get());
    // Waiting for the connection makes the stop hit a transfer that is already running, not one
    // still queued.
    ASSERT_TRUE (waitUntil ([&] { return silent.getNumConnections() > 0; }, 20000));

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pool.removeAllJobs (true, QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS));
    // Ending in under half the stop timeout shows the download reacted to the stop, rather than
    // the pool waiting it out.
    EXPECT_LT (millisecondsSince (start), QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS / 2) << "the stop waited for the pool's stop time";
    ASSERT_TRUE (download->mResponse.has_value());
    EXPECT_EQ (download->mResponse->status, Status::EarlyTermination);
    // Nothing was left in the target folder after the stop.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
