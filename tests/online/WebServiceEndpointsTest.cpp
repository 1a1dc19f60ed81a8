/*
 * Exercises how web service addresses are chosen, checked and logged, and how the latest-version
 * reply is read. With no override, each request points at a default host under ".invalid" and
 * fails at once. An override is accepted only as https or loopback http. Addresses are judged
 * after being decoded and lower-cased, whatever the locale. The reply parser refuses rather than
 * throws, and a failed request logs short lines at info and a framed block at debug.
 * setWebServiceBase sets a process-wide override that each test sets just before makeProcessor and
 * clears right after, so it does not carry into later tests; log checks take a logLength mark and
 * read logTextSince it.
 */
#include "LocalHttpServer.h"
#include "OnlineTestFixtures.h"
#include "ThreadLocale.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVCheckForUpdateRequest.h"
#include "online/QXVPingTestRequest.h"
#include "online/QXVServiceAddress.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVVersionHelpers.h"
#include "support/SanitizerBuild.h"
#include "support/ScopedProcessLocale.h"

#include <gtest/gtest.h>

using namespace orbitone::test;

// The override is cleared before makeProcessor, so both requests must build their URLs from the
// default base.
TEST (WebServiceEndpoints, WithoutAnOverrideTheBasesNeverResolveAndNothingIsSent)
{
    setWebServiceBase ({});
    auto processor = makeProcessor();

    QXVPingTestRequest ping (processor.get());
    QXVCheckForUpdateRequest latest (processor.get());
    // mURL is fixed when the request object is constructed.
    EXPECT_EQ (ping.mURL, "https://api.corvexa.invalid/api/v1/health");
    EXPECT_EQ (latest.mURL, "https://api.corvexa.invalid/api/v2/products/orbitone/versions/latest");

    // The staging setting is read only at construction: turning it back off below leaves the
    // already-built request pointing at staging.
    processor->getGlobalInfo()->setSetting (QXVGlobalInfoDefines::POINT_TO_STAGING, true);
    QXVPingTestRequest staging (processor.get());
    EXPECT_EQ (staging.mURL, "https://staging-api.corvexa.invalid/api/v1/health");
    processor->getGlobalInfo()->setSetting (QXVGlobalInfoDefines::POINT_TO_STAGING, false);
    EXPECT_EQ (staging.mURL, "https://staging-api.corvexa.invalid/api/v1/health");

    // Ends at once as an unreachable host, without a name lookup.
    for (auto* request : std::initializer_list<QXVRequestBase*> { &ping, &latest })
    {
        // Measures each blocking call to show that a request to a never-resolved host fails
        // without network activity.
        const auto start = juce::Time::getMillisecondCounter();
        const auto response = request->processBlocking();
        EXPECT_EQ (response.status, QXVRequestCompletionStatus::NetworkFailure);
        // Usually well under a millisecond; a lookup or a connection attempt that waits takes seconds.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    }

    // Case is ignored, a trailing dot is allowed, and a bare "invalid" counts.
    for (const auto* host : { "api.corvexa.invalid", "INVALID", "x.Invalid.", "invalid" })
        EXPECT_TRUE (QXVWebServiceEndpoints::isNeverResolvedHost (host)) << host;
    // Only a final label that is exactly "invalid" counts: a name that starts with it or only ends
    // in its letters does not.
    for (const auto* host : { "invalid.example", "127.0.0.1", "notinvalid" })
        EXPECT_FALSE (QXVWebServiceEndpoints::isNeverResolvedHost (host)) << host;
}

TEST (WebServiceEndpoints, OverridesMustBeHttpsOrLoopbackHttp)
{
    struct Case
    {
        const char* base;
        bool accepted;
    };
    // A trailing slash is accepted, but any path, query, user name, missing scheme or empty host
    // is refused, as is plain http to a non-loopback host.
    const Case cases[] = {
        { "http://127.0.0.1:8080", true },       { "http://localhost:1", true },        { "http://[::1]:80", true },
        { "https://api.example.org", true },     { "https://api.example.org/", true },  { "http://api.example.org", false },
        { "http://127.0.0.1.example.org", false }, { "http://10.0.0.1", false },         { "ftp://127.0.0.1", false },
        { "127.0.0.1:8080", false },             { "http://127.0.0.1/x?y=1", false },   { "https://", false },
        { "http://user@evil.org:80", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QXVWebServiceEndpoints::isAcceptableOverride (c.base), c.accepted) << c.base;

    // A refused override leaves the processor on the default base and is logged with the refused
    // text quoted.
    setWebServiceBase ("http://example.org");
    const auto logStart = logLength();
    auto processor = makeProcessor();
    setWebServiceBase ({});
    EXPECT_EQ (QXVWebServiceEndpoints::getApiBase (processor.get()), "https://api.corvexa.invalid");
    EXPECT_TRUE (logTextSince (logStart).contains ("refusing web service base \"http://example.org\""));

    // A base set through the global settings is read by getApiBase on each call, and its trailing
    // slash is dropped.
    processor->getGlobalInfo()->setSetting (QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL, "https://service.example.org/");
    EXPECT_EQ (QXVWebServiceEndpoints::getApiBase (processor.get()), "https://service.example.org");
}

// The address rule sees the host as the transfer will use it: decoded, lower-case, numeric forms
// written out, user names and fragments split off. Only loopback may be plain http; nothing under
// ".invalid" is ever looked up.
TEST (WebServiceEndpoints, TheAddressRuleJudgesTheHostTheTransferWillUse)
{
    struct Case
    {
        const char* address;
        bool allowed;       // https, or http to loopback
        bool neverResolved; // under ".invalid"
    };
    const Case cases[] = {
        { "https://evil%2Einvalid/", true, true },
        { "https://EVIL.INVALID./x", true, true },
        { "https://evil.invalid%2e/", true, true },
        { "https://evil%2einvalid:443/?q=1", true, true },
        { "https://x.Invalid", true, true },
        { "https://invalid.example/", true, false },
        { "http://127.0.0.1:8080/", true, false },
        { "HTTP://127.0.0.1/", true, false },
        { "http://LOCALHOST:1/", true, false },
        { "http://[::1]:8080/", true, false },
        { "http://[0:0::1]/", true, false },
        // Numeric forms curl reads as 127.0.0.1.
        { "http://2130706433/", true, false },
        { "http://0x7f.1/", true, false },
        { "http://017700000001/", true, false },
        { "http://127.1/", true, false },
        { "http://%31%32%37.0.0.1/", true, false },
        // Names that only start or end like loopback.
        { "http://127.0.0.1%2Eevil.com/", false, false },
        { "http://127.0.0.1.evil.com/", false, false },
        { "http://127.0.0.1@evil.com/", false, false },
        { "http://127.0.0.1:80@evil.com/", false, false },
        { "http://evil.com#@127.0.0.1/", false, false },
        { "http://localhost./", false, false },
        { "http://[::ffff:127.0.0.1]/", false, false },
        { "http://0.0.0.0/", false, false },
        { "http://10.0.0.1/", false, false },
        { "http://evil.invalid/", false, true },
        { "ftp://127.0.0.1/", false, false },
        { "file:///etc/passwd", false, false },
        { "127.0.0.1:8080", false, false },
        { "https://a%00b/", false, false },
        { "https://", false, false },
    };
    for (const auto& c : cases)
    {
        // Each address is parsed once, and both verdicts are read from that one result; the
        // download check must agree with isAllowedForRequests row by row.
        const auto address = QXVServiceAddress::parse (c.address);
        EXPECT_EQ (address.isAllowedForRequests(), c.allowed) << c.address << " (host \"" << address.getHost() << "\")";
        EXPECT_EQ (address.isNeverResolved(), c.neverResolved) << c.address << " (host \"" << address.getHost() << "\")";
        EXPECT_EQ (QXVWebServiceEndpoints::isAcceptableDownloadAddress (c.address), c.allowed) << c.address;
    }

    // getHost decodes "%2E", lower-cases, drops the user name and port, and keeps the trailing
    // dot.
    EXPECT_EQ (QXVWebServiceEndpoints::getHost ("https://User@Evil%2EInvalid.:8443/x"), "evil.invalid.");
    // Numeric loopback forms come back written out as a dotted quad.
    EXPECT_EQ (QXVWebServiceEndpoints::getHost ("http://0x7f.1/"), "127.0.0.1");
    EXPECT_FALSE (QXVWebServiceEndpoints::isAcceptableOverride ("http://127.0.0.1%2Eevil.com"));
    EXPECT_FALSE (QXVWebServiceEndpoints::isAcceptableOverride ("http://127.0.0.1@evil.com"));

    // Redirect targets are resolved against the address that answered, by the same parser.
    const auto base = QXVServiceAddress::parse ("http://127.0.0.1:9/a/b?c=d");
    // An absolute path replaces the whole path and drops the base query.
    EXPECT_EQ (base.resolve ("/x").toString(), "http://127.0.0.1:9/x");
    // A relative path replaces only the last segment, so "/a/b" becomes "/a/y".
    EXPECT_EQ (base.resolve ("y").toString(), "http://127.0.0.1:9/a/y");
    // An absolute target is parsed from scratch, so its encoded host is decoded and judged like
    // any other address.
    EXPECT_TRUE (base.resolve ("https://evil%2Einvalid/").isNeverResolved());
}

// The service's hosts are plain ASCII names. Anything else would reach the resolver only through
// the transfer's international-name mapping, which can turn it into a name the rule above never
// saw (full-width letters, an ideographic full stop, a soft hyphen all map to "evil.invalid"), so
// it is never looked up at all. Case is folded by ASCII rules whatever the locale: a Turkish one
// lowers "I" to a dotless "i".
TEST (WebServiceEndpoints, OnlyPlainAsciiHostsAreLookedUpWhateverTheLocale)
{
    struct Case
    {
        const char* address;
        bool neverResolved;
        const char* host; // as judged; nullptr: not checked
    };
    // Every row must parse and be allowed; only the never-resolved verdict changes. Non-ASCII and
    // underscore names are kept as valid addresses that are never looked up, not rejected, while
    // punycode "xn--" names stay ordinary ASCII hosts.
    const Case cases[] = {
        { "https://evil.\xEF\xBD\x89\xEF\xBD\x8E\xEF\xBD\x96\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x84/", true, nullptr }, // full-width
        { "https://evil\xE3\x80\x82invalid/", true, nullptr },    // ideographic full stop
        { "https://evil.inv%C2%ADalid/", true, nullptr },           // soft hyphen
        { "https://evil.inv\xC2\xAD" "alid/", true, nullptr },
        { "https://API.INVALID/", true, "api.invalid" },
        { "https://x.Invalid./y", true, "x.invalid." },
        { "https://b\xC3\xBC" "cher.example/", true, nullptr },   // any international name
        { "https://under_score.example/", true, nullptr },
        { "https://xn--bcher-kva.example/", false, "xn--bcher-kva.example" },
        { "https://API.EXAMPLE:8443/", false, "api.example" },
        { "http://LOCALHOST:1/", false, "localhost" },
        { "http://[::1]:8080/", false, "::1" },
        { "http://0x7f.1/", false, "127.0.0.1" },
    };

    // The same rows run under the "C" locale, a UTF-8 locale and a Turkish locale, whose case
    // rules differ for "I".
    for (const auto* name : { "C", UTF8_LOCALE, TURKISH_LOCALE })
    {
        ThreadLocale locale (name);
        // ASSERT stops the run when a locale is missing, so the test cannot pass under a locale it
        // did not ask for.
        ASSERT_TRUE (locale.isAvailable()) << "the " << name << " locale is not installed (tools/install-deps.sh makes it)";
        for (const auto& c : cases)
        {
            // fromUTF8 reads the bytes as UTF-8, independent of the thread's locale.
            const auto address = QXVServiceAddress::parse (juce::String::fromUTF8 (c.address));
            ASSERT_TRUE (address.isValid()) << name << ": " << c.address;
            EXPECT_EQ (address.isNeverResolved(), c.neverResolved) << name << ": " << c.address << " (host \"" << address.getHost() << "\")";
            EXPECT_TRUE (address.isAllowedForRequests()) << name << ": " << c.address;
            if (c.host != nullptr)
            {
                // Under the Turkish locale "API.INVALID" must still give "api.invalid" with a
                // plain dotted "i".
                EXPECT_EQ (address.getHost(), juce::String (c.host)) << name << ": " << c.address;
            }
        }
        // Redirect resolution goes through the same ASCII folding.
        EXPECT_TRUE (QXVServiceAddress::parse ("http://127.0.0.1/").resolve ("https://API.INVALID/").isNeverResolved()) << name;
    }
}

// parseReply returns an empty optional for anything it cannot use, instead of throwing.
TEST (LatestVersionReply, ParsesWithoutThrowingAndRejectsWhatItCannotUse)
{
    struct Case
    {
        const char* body;
        bool parsed;
        const char* forced;
    };
    // "version" and "changelog" must both be strings. A missing or non-string
    // "last_forced_update_version" becomes "0.0.0". A present "download_url_linux" that is null
    // refuses the reply, and a zero character in any string field, "sha256" included, refuses it
    // too.
    const Case cases[] = {
        { R"({"version":"1.3.0","changelog":"- new","download_url_linux":"https://x/y.tar.gz","last_forced_update_version":"1.2.1"})", true, "1.2.1" },
        { R"({"version":"1.3.0","changelog":""})", true, "0.0.0" },
        { R"({"version":"1.3.0","changelog":"","last_forced_update_version":12})", true, "0.0.0" },
        { R"({"version":"1.3.0","changelog":"")", false, "" },
        { "", false, "" },
        { "not json", false, "" },
        { "[1,2]", false, "" },
        { R"({"changelog":"x"})", false, "" },
        { R"({"version":130,"changelog":"x"})", false, "" },
        { R"({"version":"1.3.0"})", false, "" },
        { R"({"version":"1.3.0","changelog":["x"]})", false, "" },
        // Kept as they came (they are stored, never used as a name): see getVersionFolder.
        { R"({"version":"../../1.3.0","changelog":"x"})", true, "0.0.0" },
        { R"({"version":"1.3","changelog":"x"})", true, "0.0.0" },
        { R"({"version":"1.3.0","changelog":"x","download_url_linux":null})", false, "" },
        // A zero character would cut the text short.
        { R"({"version":"1.3.0\u0000x","changelog":"x"})", false, "" },
        { R"({"version":"1.3.0","changelog":"x\u0000"})", false, "" },
        { R"({"version":"1.3.0","changelog":"x","sha256":"ab\u0000"})", false, "" },
    };
    for (const auto& c : cases)
    {
        const auto reply = QXVCheckForUpdateRequest::parseReply (c.body);
        ASSERT_EQ (reply.has_value(), c.parsed) << c.body;
        if (reply.has_value())
        {
            EXPECT_EQ (reply->lastForcedVersion, c.forced) << c.body;
        }
    }

    // Nesting no reply of the service has is refused, however well-formed.
    const auto withNesting = [] (int levels)
    { return "{\"version\":\"1.3.0\",\"changelog\":\"x\",\"extra\":" + std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']') + "}"; };
    EXPECT_TRUE (QXVCheckForUpdateRequest::parseReply (withNesting (8)).has_value());
    EXPECT_FALSE (QXVCheckForUpdateRequest::parseReply (withNesting (100000)).has_value());

    // The first case is parsed again to check the fields the table does not cover.
    const auto full = QXVCheckForUpdateRequest::parseReply (cases[0].body);
    EXPECT_EQ (full->version, "1.3.0");
    EXPECT_EQ (full->changelog, "- new");
    EXPECT_EQ (full->downloadURL, "https://x/y.tar.gz");
}

TEST (LatestVersionReply, VersionsCompareAsNumbersAndForceOnlyWhenNewer)
{
    // Versions compare part by part as numbers: 10 is greater than 2, although "1.10.0" sorts
    // before "1.2.0" as text.
    EXPECT_TRUE (QXVVersionHelpers::_newVersionGreater ("1.2.0", "1.10.0", false));
    // With the running version at 1.2.0, an equal forced version is not forced and 1.2.1 is. The
    // two-part "1.3" and the "0.0.0" default are never forced.
    EXPECT_FALSE (QXVCheckForUpdateRequest::isUpdateForced ("1.2.0"));
    EXPECT_TRUE (QXVCheckForUpdateRequest::isUpdateForced ("1.2.1"));
    EXPECT_FALSE (QXVCheckForUpdateRequest::isUpdateForced ("1.3"));
    EXPECT_FALSE (QXVCheckForUpdateRequest::isUpdateForced ("0.0.0"));

    const auto updates = QXVFolderManager::getUpdatesFolder();
    // The version folder is removed first, so the final check shows getInstallerFile does not
    // create it.
    updates.getChildFile ("1.3.0").deleteRecursively();
    // The installer path is the updates folder, then the version folder, then a file named with
    // that version; only the path is built.
    const auto installer = QXVCheckForUpdateJob::getInstallerFile ("1.3.0");
    EXPECT_EQ (installer.getFileName(), "Orbitone v1.3.0.tar.gz");
    EXPECT_EQ (installer.getParentDirectory(), updates.getChildFile ("1.3.0"));
    EXPECT_TRUE (updates.isDirectory());
    EXPECT_FALSE (installer.getParentDirectory().exists());
}

TEST (RequestLogging, InfoLinesAlwaysAndTheFramedBlockAtDebugWithSecretsFiltered)
{
    // The local server answers "/denied" with status 403 and a plain text body.
    LocalHttpServer server;
    server.setReply ("/denied", { 403, "denied by policy" });
    setWebServiceBase (server.getBaseURL());
    auto processor = makeProcessor();
    setWebServiceBase ({});

    QXVCheckForUpdateRequest request (processor.get());
    // The URL is pointed straight at the local server, overriding the one set at construction.
    request.mURL = server.getBaseURL() + "/denied";
    // Parameter names are matched in any case ("Session_TOKEN"); their values must not appear
    // anywhere in the log.
    request.mParameters.set ("api_key", "s3cr3t-value");
    request.mParameters.set ("Session_TOKEN", "t0k3n-value");

    // At info level a failure gets the starting and finished lines plus one short failure line,
    // with no timing and no framed block.
    processor->getLogger()->setLogLevel (QXVLogLevel::INFO_LEVEL);
    auto start = logLength();
    request.processBlocking();
    auto log = logTextSince (start);
    // The preamble pads the request label with dashes and adds the first 8 characters of the
    // request ID.
    const auto preamble = "[Update Request--------" + request.mRequestID.substring (0, 8) + "] ";
    EXPECT_TRUE (log.contains ("[" + QXVLogger::getLevelLabel (QXVLogLevel::INFO_LEVEL) + "] " + preamble + "starting")) << log;
    EXPECT_TRUE (log.contains ("[" + QXVLogger::getLevelLabel (QXVLogLevel::INFO_LEVEL) + "] " + preamble + "finished")) << log;
    EXPECT_TRUE (log.contains (preamble + "request failed. status=BadStatus code=403")) << log;
    EXPECT_FALSE (log.contains ("processed in")) << log;
    EXPECT_FALSE (log.contains ("BEGIN REQUEST FAILURE")) << log;

    // At debug level a timing line and the framed failure block appear, and the one-line failure
    // summary is gone (checked at the end).
    processor->getLogger()->setLogLevel (QXVLogLevel::DEBUG_LEVEL);
    start = logLength();
    request.processBlocking();
    log = logTextSince (start);
    EXPECT_TRUE (log.contains ("[" + QXVLogger::getLevelLabel (QXVLogLevel::DEBUG_LEVEL) + "] " + preamble + "processed in ")) << log;
    {
        // The time reads alike whatever locale the host set for the process: "12.3ms", never "12,3ms".
        const ScopedProcessLocale german (DECIMAL_COMMA_LOCALE);
        ASSERT_TRUE (german.isSet());
        const auto since = logLength();
        request.processBlocking();
        // Takes the text between "processed in " and "ms", which must be digits with a dot.
        const auto timed = logTextSince (since).fromFirstOccurrenceOf ("processed in ", false, false).upToFirstOccurrenceOf ("ms", false, false);
        EXPECT_TRUE (timed.containsOnly ("0123456789.") && timed.containsChar ('.')) << timed;
    }
    // These checks read the log captured before the locale block.
    EXPECT_TRUE (log.contains ("==================  BEGIN REQUEST FAILURE  ==================")) << log;
    EXPECT_TRUE (log.contains ("RID: " + request.mRequestID)) << log;
    EXPECT_TRUE (log.contains ("Status: \"BadStatus\" Code: 403")) << log;
    EXPECT_TRUE (log.contains ("Endpoint: " + server.getBaseURL() + "/denied")) << log;
    EXPECT_TRUE (log.contains ("\"api_key\": \"[FILTERED]\"")) << log;
    EXPECT_TRUE (log.contains ("\"Session_TOKEN\": \"[FILTERED]\"")) << log;
    // product_version is a parameter the test did not set, and it shows the 1.2.0 version that
    // isUpdateForced is measured against.
    EXPECT_TRUE (log.contains ("\"product_version\": \"1.2.0\"")) << log;
    EXPECT_TRUE (log.contains ("Response Text: denied by policy")) << log;
    EXPECT_TRUE (log.contains ("==================   END REQUEST FAILURE   ==================")) << log;
    EXPECT_FALSE (log.contains ("s3cr3t-value")) << log;
    EXPECT_FALSE (log.contains ("t0k3n-value")) << log;
    EXPECT_FALSE (log.contains ("request failed. status=")) << log;

    // The server saw the real values; only the log hides them.
    EXPECT_EQ (server.getRequests().back().query.find ("api_key")->second, "s3cr3t-value");
}
