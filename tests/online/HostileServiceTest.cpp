// The update chain against a hostile local stand-in for the web service: redirects to refused
// addresses, endless redirects, oversized and trickling packages, a second instance cleaning the
// version folder mid-download, a tampered package on disk and odd version texts. In every case
// nothing is written outside the product's support folder and nothing is launched.

#include "NameLookupRecorder.h"
#include "ThreadLocale.h"
#include "UpdateTestFixture.h"
#include "online/QXVDownloadRequest.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVCheckForUpdateRequest.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVDownloadUpdateJob.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVInstallNewVersionConfirm.h"
#include "online/QXVPingTestRequest.h"
#include "online/QXVHttpExchange.h"
#include "online/QXVRequestManagerInterface.h"
#include "online/QXVServiceAddress.h"
#include "online/QXVUpdateCardHelpers.h"
#include "platform/QXVSha256.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

using namespace orbitone::test;
using Status = QXVRequestCompletionStatus;

namespace
{
const std::string PACKAGE_BYTES = std::string ("\x1f\x8b") + " package bytes " + std::string (300000, 'p');

std::string packageHash() { return QXVSha256::hexOf (PACKAGE_BYTES.data(), PACKAGE_BYTES.size()).toStdString(); }

std::string replyFor (const std::string& version, const std::string& url, const std::string& sha256 = {}, const std::string& forced = {})
{
    auto reply = nlohmann::json { { "version", version }, { "changelog", "notes" }, { "download_url_linux", url } };
    if (! sha256.empty())
        reply["sha256"] = sha256;
    if (! forced.empty())
        reply["last_forced_update_version"] = forced;
    return reply.dump();
}

// A processor on the local service, with a desktop that launches nothing and a listing of the
// test's home taken before anything ran.
struct HostileFixture : UpdateFixture
{
    DesktopActionsRecorder desktop;
    HomeListing before = HomeListing::take();

    std::string address (const std::string& path) const { return server.getBaseURL().toStdString() + path; }
    // The same server under an address the rule refuses (plain http to a host that is not loopback),
    // though a connection to it reaches this machine.
    std::string refusedAddress (const std::string& path) const { return "http://0.0.0.0:" + std::to_string (server.getPort()) + path; }

    juce::File installer() const { return QXVCheckForUpdateJob::getInstallerFile ("1.3.0"); }

    void runDownload (QXVDownloadUpdateJob::Limits limits = {})
    {
        QXVDownloadUpdateJob job (interface(), "1.3.0", false);
        job.setLimits (limits);
        job.runJob();
    }

    void runCheck()
    {
        QXVCheckForUpdateJob job (interface());
        job.runJob();
    }

    juce::String downloadCardText()
    {
        const auto cards = queued<QXVIssues::DownloadNewVersion>();
        return cards.size() == 1 ? cards.front()->getSubMessageToUser() : juce::String ("(" + juce::String ((int) cards.size()) + " download cards)");
    }

    // Nothing outside the support folder, nothing launched, no install card, no package.
    void expectNoTrace (const std::string& what)
    {
        EXPECT_EQ (before.changesOutsideSupportFolder(), std::vector<juce::String>()) << what;
        EXPECT_TRUE (desktop.getRequests().empty()) << what;
        EXPECT_TRUE (queued<QXVIssues::InstallNewVersion>().empty()) << what;
        EXPECT_FALSE (installer().exists()) << what;
    }
};
} // namespace

TEST (HostileService, EveryRedirectHopObeysTheAddressRule)
{
    HostileFixture f;
    f.server.setReply ("/ok", { 200, "fine" });
    f.server.setReply ("/to-refused", redirectTo (f.refusedAddress ("/ok")));
    f.server.setReply ("/to-ftp", redirectTo ("ftp://127.0.0.1/ok", 301));
    f.server.setReply ("/to-invalid", redirectTo ("https://elsewhere.invalid/ok", 307));
    f.server.setReply ("/relative", redirectTo ("/ok", 303));
    for (int i = 0; i < 6; ++i)
        f.server.setReply ("/hop" + std::to_string (i), redirectTo (i == 5 ? "/ok" : "/hop" + std::to_string (i + 1), 302));

    struct Case
    {
        std::string path;
        Status status;
        QXVTransferProblem problem;
    };
    const Case cases[] = {
        { "/to-refused", Status::NetworkFailure, QXVTransferProblem::RefusedAddress },
        { "/to-ftp", Status::NetworkFailure, QXVTransferProblem::RefusedAddress },
        { "/to-invalid", Status::NetworkFailure, QXVTransferProblem::None },
        { "/relative", Status::Success, QXVTransferProblem::None },
        { "/hop3", Status::Success, QXVTransferProblem::None },                    // three hops: the most a text request follows
        { "/hop2", Status::NetworkFailure, QXVTransferProblem::TooManyRedirects }, // four
    };
    for (const auto& c : cases)
    {
        const auto okBefore = f.server.countRequestsTo ("/ok");
        QXVPingTestRequest request (f.interface());
        request.mURL = f.address (c.path);
        const auto response = request.processBlocking();
        EXPECT_EQ (response.status, c.status) << c.path;
        EXPECT_EQ (request.mTransferProblem, c.problem) << c.path;
        EXPECT_EQ (f.server.countRequestsTo ("/ok") - okBefore, c.status == Status::Success ? 1 : 0) << c.path << ": the refused address was not asked";
        if (c.status == Status::Success)
        {
            EXPECT_EQ (response.body, juce::String ("fine"));
        }
    }

    // A first address that breaks the rule is not asked either.
    QXVPingTestRequest direct (f.interface());
    direct.mURL = f.refusedAddress ("/ok");
    EXPECT_EQ (direct.processBlocking().status, Status::NetworkFailure);
    EXPECT_EQ (direct.mTransferProblem, QXVTransferProblem::RefusedAddress);

    // The package download: redirected to a refused address, or redirected without end. The service
    // hands out the right package at the end of each chain, which must never be reached.
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
    f.server.setReply ("/pkg-to-refused", redirectTo (f.refusedAddress (PACKAGE_PATH)));
    f.server.setReply ("/pkg-loop", redirectTo ("/pkg-loop"));
    for (const auto* path : { "/pkg-to-refused", "/pkg-loop" })
    {
        f.replyLatest (200, replyFor ("1.3.0", f.address (path), packageHash()));
        f.runDownload();
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 0) << path;
        EXPECT_EQ (f.downloadCardText(), QXVUpdateCardHelpers::downloadFailedText()) << path;
        EXPECT_EQ (HomeListing::under (QXVCheckForUpdateJob::getVersionFolder ("1.3.0")), std::set<juce::String>()) << path;
        f.expectNoTrace (path);
    }
    EXPECT_EQ (f.server.countRequestsTo ("/pkg-loop"), 1 + QXVRequestBase::MAX_DOWNLOAD_REDIRECTS);
}

// A redirect to a host under ".invalid", however it is spelt, ends as an unreachable host without
// the name ever reaching the resolver; a name that is allowed does reach it, so the recorder sees
// the lookups the transfer makes.
TEST (HostileService, ARedirectToAnInvalidHostInAnySpellingIsNeverLookedUp)
{
    HostileFixture f;
    const std::vector<std::string> spellings { "https://evil%2Einvalid/", "https://EVIL.INVALID./x", "https://evil.invalid%2e:443/",
                                               "https://evil%2einvalid%2E/" };
    for (size_t i = 0; i < spellings.size(); ++i)
        f.server.setReply ("/to-invalid-" + std::to_string (i), redirectTo (spellings[i], 302));
    f.server.setReply ("/to-allowed", redirectTo ("https://lookup-probe.example/", 302));

    NameLookupRecorder::clear();
    for (size_t i = 0; i < spellings.size(); ++i)
    {
        for (const auto& first : { f.address ("/to-invalid-" + std::to_string (i)), spellings[i] })
        {
            QXVPingTestRequest request (f.interface());
            request.mURL = first;
            EXPECT_EQ (request.processBlocking().status, Status::NetworkFailure) << first;
            EXPECT_EQ (request.mTransferProblem, QXVTransferProblem::None) << first;
        }

        // The installer download follows redirects by the same rule.
        QXVDownloadRequest download (f.interface());
        download.initialize (f.address ("/to-invalid-" + std::to_string (i)), "Installer", f.installer());
        EXPECT_EQ (download.processBlocking().status, Status::NetworkFailure) << spellings[i];
        EXPECT_FALSE (f.installer().exists());
    }
    EXPECT_EQ (f.server.countRequestsTo ("/to-invalid-0"), 2);

    if (! NameLookupRecorder::isActive())
        GTEST_SKIP() << "the sanitizer's own resolver interceptor hides the lookups";
    EXPECT_EQ (NameLookupRecorder::names(), std::vector<std::string>()) << "a name under .invalid reached the resolver";

    QXVPingTestRequest allowed (f.interface());
    allowed.mURL = f.address ("/to-allowed");
    EXPECT_EQ (allowed.processBlocking().status, Status::NetworkFailure);
    EXPECT_EQ (NameLookupRecorder::names(), std::vector<std::string> { "lookup-probe.example" });
}

// Under a host's UTF-8 locale the transfer maps international names before it looks them up, and
// under a Turkish one a locale's lower case turns "I" into a dotless "i": spellings like these
// once reached the resolver as "evil.invalid" or "API.INVALID", as a first address or a redirect.
TEST (HostileService, InvalidHostsSpeltForTheNameMappingOrTheLocaleAreNeverLookedUp)
{
    if (! NameLookupRecorder::isActive())
        GTEST_SKIP() << "the sanitizer's own resolver interceptor hides the lookups";

    HostileFixture f;
    struct Case
    {
        const char* locale;
        const char* address;
    };
    const Case cases[] = {
        { UTF8_LOCALE, "https://evil.\xEF\xBD\x89\xEF\xBD\x8E\xEF\xBD\x96\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x84/" },
        { UTF8_LOCALE, "https://evil\xE3\x80\x82invalid/" },
        { UTF8_LOCALE, "https://evil.inv%C2%ADalid/" },
        { TURKISH_LOCALE, "https://API.INVALID/" },
        { TURKISH_LOCALE, "https://evil\xE3\x80\x82INVALID/" },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        ThreadLocale locale (c.locale);
        ASSERT_TRUE (locale.isAvailable()) << "the " << c.locale << " locale is not installed (tools/install-deps.sh makes it)";
        const auto redirect = "/to-mapped-" + std::to_string (i);
        f.server.setReply (redirect, redirectTo (c.address, 302));

        NameLookupRecorder::clear();
        for (const auto& first : { f.address (redirect), std::string (c.address) })
        {
            QXVPingTestRequest request (f.interface());
            request.mURL = juce::String::fromUTF8 (first.c_str());
            EXPECT_EQ (request.processBlocking().status, Status::NetworkFailure) << c.locale << ": " << first;
        }
        // The exchange refuses it by itself too.
        QXVHttpExchange exchange (QXVServiceAddress::parse (juce::String::fromUTF8 (c.address)), "GET", {}, {}, 5000);
        EXPECT_EQ (exchange.perform ({}, {}), QXVHttpExchange::Outcome::Failed) << c.address;

        EXPECT_EQ (f.server.countRequestsTo (redirect), 1) << c.address;
        EXPECT_EQ (NameLookupRecorder::names(), std::vector<std::string>()) << c.locale << ": " << c.address;

        // The recorder does see the lookups made under this locale.
        QXVPingTestRequest allowed (f.interface());
        allowed.mURL = "https://Lookup-Probe.example/";
        EXPECT_EQ (allowed.processBlocking().status, Status::NetworkFailure);
        EXPECT_EQ (NameLookupRecorder::names(), std::vector<std::string> { "Lookup-Probe.example" }) << c.locale;
    }
}

// A stop while the resolver still works on a name returns at once: the transfer leaves the lookup
// to end by itself instead of waiting for it. The lookup takes a minute: a stop that returns while
// it is still unanswered did not wait for it, however busy the machine.
TEST (HostileService, AStopDuringASlowNameLookupReturnsAtOnce)
{
    if (! NameLookupRecorder::isActive())
        GTEST_SKIP() << "the sanitizer's own resolver interceptor cannot be slowed";

    constexpr int LOOKUP_MILLISECONDS = 60000;
    const auto intoTheLookup = []
    {
        const bool looking = waitUntil ([] { return NameLookupRecorder::lookupsInProgress() > 0; }, 20000);
        // Only places the stop inside the lookup rather than at its start; the lookup lasts a minute.
        juce::Thread::sleep (100);
        return looking;
    };
    const auto endSlowLookups = []
    {
        NameLookupRecorder::setLookupDelayMilliseconds (0);
        EXPECT_TRUE (waitUntil ([] { return NameLookupRecorder::lookupsInProgress() == 0; }, 20000));
    };

    // The exchange on its own, stopped by its caller.
    {
        NameLookupRecorder::setLookupDelayMilliseconds (LOOKUP_MILLISECONDS);
        std::atomic<bool> stop { false };
        std::atomic<double> returnedAt { 0.0 };
        QXVHttpExchange::Outcome outcome = QXVHttpExchange::Outcome::Answered;
        std::thread transfer ([&]
        {
            {
                QXVHttpExchange exchange (QXVServiceAddress::parse ("https://slow-lookup.example/"), "GET", {}, {}, 5000);
                outcome = exchange.perform ({}, [&stop] { return stop.load(); });
            }
            returnedAt = juce::Time::getMillisecondCounterHiRes();
        });
        ASSERT_TRUE (intoTheLookup());
        const auto stoppedAt = juce::Time::getMillisecondCounterHiRes();
        stop = true;
        transfer.join();
        const auto took = returnedAt.load() - stoppedAt;
        std::cout << "[ measured ] a stopped exchange returned " << took << " ms into a " << LOOKUP_MILLISECONDS << " ms lookup\n";
        EXPECT_EQ (outcome, QXVHttpExchange::Outcome::Stopped);
        EXPECT_GT (NameLookupRecorder::lookupsInProgress(), 0) << "the stop waited for the lookup to end";
        endSlowLookups();
    }

    // An instance closed while a queued request looks its host up.
    {
        HostileFixture f;
        NameLookupRecorder::setLookupDelayMilliseconds (LOOKUP_MILLISECONDS);
        auto request = std::make_shared<QXVPingTestRequest> (f.interface());
        request->mURL = "https://slow-lookup.example/api/v1/health";
        f.processor->getRequestManagerInterface()->processRequest (request);
        ASSERT_TRUE (intoTheLookup());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        f.processor.reset();
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;
        std::cout << "[ measured ] a close returned in " << took << " ms during a " << LOOKUP_MILLISECONDS << " ms lookup\n";
        EXPECT_GT (NameLookupRecorder::lookupsInProgress(), 0) << "the close waited for the lookup to end";
        EXPECT_EQ (request->getState(), QXVRequestState::Done);
        endSlowLookups();
    }
}

TEST (HostileService, APackageLargerThanTheCapIsStoppedAndLeavesNothing)
{
    HostileFixture f;
    const QXVDownloadUpdateJob::Limits smallCap { 100000, QXVRequestBase::DOWNLOAD_DEADLINE_MILLISECONDS };
    struct Case
    {
        const char* name;
        ScriptedReply reply;
        QXVDownloadUpdateJob::Limits limits;
    };
    const Case cases[] = {
        { "declared above the absolute cap", { 200, "xx", 0, "application/gzip", {}, 0, 0, (std::uint64_t) 1 << 30 }, {} },
        { "declared above a small cap", { 200, PACKAGE_BYTES, 0, "application/gzip" }, smallCap },
        { "undeclared, running past a small cap", { 200, PACKAGE_BYTES, 0, "application/gzip", {}, 16384, 0 }, smallCap },
    };
    for (const auto& c : cases)
    {
        f.server.setReply (PACKAGE_PATH, c.reply);
        f.replyLatest (200, replyFor ("1.3.0", f.address (PACKAGE_PATH)));
        const auto start = juce::Time::getMillisecondCounter();
        f.runDownload (c.limits);
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000.0 * SANITIZER_SLOWDOWN) << c.name;
        EXPECT_EQ (HomeListing::under (QXVCheckForUpdateJob::getVersionFolder ("1.3.0")), std::set<juce::String>()) << c.name;
        EXPECT_EQ (f.downloadCardText(), QXVUpdateCardHelpers::downloadFailedText()) << c.name;
        f.expectNoTrace (c.name);
    }

    // The same package within the cap arrives.
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip", {}, 16384, 0 });
    f.runDownload();
    EXPECT_TRUE (f.installer().existsAsFile());
    EXPECT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), 1u);
}

TEST (HostileService, ATricklingPackageEndsAtTheDeadlineAndTheCardSaysSo)
{
    HostileFixture f;
    // 100 bytes every 50 ms: above the toolkit's low-speed floor, and about a minute in all.
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES.substr (0, 120000), 0, "application/gzip", {}, 100, 50 });
    f.replyLatest (200, replyFor ("1.3.0", f.address (PACKAGE_PATH)));

    const auto start = juce::Time::getMillisecondCounter();
    f.runDownload ({ QXVRequestBase::MAX_DOWNLOAD_BYTES, 1000 });
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    // Without the deadline the package trickles for about a minute: ten times the deadline tells
    // that apart from a busy machine.
    EXPECT_GE (elapsed, 1000u);
    EXPECT_LT (elapsed, 10000u);
    EXPECT_EQ (f.downloadCardText(), "The download took too long. Try again.");
    EXPECT_EQ (HomeListing::under (QXVCheckForUpdateJob::getVersionFolder ("1.3.0")), std::set<juce::String>());
    f.expectNoTrace ("trickle");
}

// Closing an instance while its installer download waits on the package host returns at once,
// whether the host trickles the package or takes the connection and never answers. The stopped
// transfer removes its temporary file by itself, and nothing ever lands at the installer's path.
TEST (HostileService, ClosingDuringAnInstallerDownloadNeverWaitsForThePackageHost)
{
    SilentServer silent;
    const auto folder = QXVCheckForUpdateJob::getVersionFolder ("1.3.0");
    const auto holdsATemporaryFile = [&folder]
    {
        for (const auto& name : HomeListing::under (folder))
            if (name.endsWith (QXVRequestBase::TEMPORARY_FILE_SUFFIX))
                return true;
        return false;
    };

    struct Case
    {
        const char* name;
        int chunkIntervalMilliseconds;
        bool silentHost;
    };
    const Case cases[] = {
        { "trickling package host", 50, false },               // 100 bytes every 50 ms: about a minute in all
        { "package host that stalls after its first bytes", 10000, false },
        { "package host that never answers", 0, true },
    };
    // A close that waits on the host shows in every close of a case, so each case closes three
    // times: the usual close (the median) is held to the bound, and the longest only to under the
    // time a stop grants a job that ignores it, so one close a loaded machine held up does not fail.
    constexpr int closesPerCase = 3;
    for (const auto& c : cases)
    {
        std::vector<double> closes;
        for (int attempt = 0; attempt < closesPerCase; ++attempt)
        {
            HostileFixture f;
            f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES.substr (0, 120000), 0, "application/gzip", {}, 100, c.chunkIntervalMilliseconds });
            const auto packageAddress = c.silentHost ? silent.getBaseURL().toStdString() + PACKAGE_PATH : f.address (PACKAGE_PATH);
            f.replyLatest (200, replyFor ("1.3.0", packageAddress, packageHash()));
            const auto connectionsBefore = silent.getNumConnections();

            f.processor->getThreadPoolManagerInterface()->processJob (std::make_shared<QXVDownloadUpdateJob> (f.interface(), "1.3.0", false), {}, {});
            const auto transferring = [&] { return c.silentHost ? silent.getNumConnections() > connectionsBefore : holdsATemporaryFile(); };
            ASSERT_TRUE (waitUntil (transferring, 20000)) << c.name;
            // Well inside the exchange: the toolkit's stream is waiting on the socket. (Only paces the
            // close; nothing below expects anything of this time.)
            juce::Thread::sleep (300);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            f.processor.reset();
            closes.push_back (juce::Time::getMillisecondCounterHiRes() - start);

            EXPECT_TRUE (waitUntil ([&] { return ! holdsATemporaryFile(); }, 20000)) << c.name;
            EXPECT_FALSE (f.installer().exists()) << c.name;
            EXPECT_EQ (f.before.changesOutsideSupportFolder(), std::vector<juce::String>()) << c.name;
        }
        std::sort (closes.begin(), closes.end());
        const auto median = closes[closes.size() / 2];
        std::cout << "[ measured ] close during a download from a " << c.name << ": median " << median << " ms, longest "
                  << closes.back() << " ms\n";
        // Measured well under 100 ms; the bound is still far below the second a wait on the
        // toolkit's stream takes.
        EXPECT_LT (median, 500.0 * SANITIZER_SLOWDOWN) << c.name;
        EXPECT_LT (closes.back(), (double) QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS) << c.name;
    }
}

TEST (HostileService, AnotherInstancesCheckLeavesARunningDownloadAlone)
{
    HostileFixture f;
    auto second = makeProcessor();
    auto* secondPools = dynamic_cast<QXVThreadPoolManager*> (second->getThreadPoolManagerInterface());
    ASSERT_TRUE (waitUntil ([secondPools] { return secondPools->getNumListedJobs() == 0; }, 10000));

    // About 3 s of transfer, during which the second instance checks and cleans the folder.
    f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip", {}, 10000, 100 });
    f.replyLatest (200, replyFor ("1.3.0", f.address (PACKAGE_PATH), packageHash()));

    std::thread download ([&f] { f.runDownload(); });
    const auto folder = QXVCheckForUpdateJob::getVersionFolder ("1.3.0");
    const auto inFlight = [&folder]
    {
        for (const auto& name : HomeListing::under (folder))
            if (name.startsWith ("Orbitone v1.3.0") && name != "Orbitone v1.3.0.tar.gz")
                return true;
        return false;
    };
    const bool sawTemporary = waitUntil (inFlight, 20000);

    QXVCheckForUpdateJob check (second.get());
    check.runJob();
    const bool stillInFlight = inFlight();
    download.join();

    ASSERT_TRUE (sawTemporary);
    EXPECT_TRUE (stillInFlight) << "the check ran while the package was still arriving";
    EXPECT_EQ (second->getActionableIssueManager()->getIssuesOfType<QXVIssues::DownloadNewVersion>().size(), 1u);
    ASSERT_EQ (f.queued<QXVIssues::InstallNewVersion>().size(), 1u) << f.downloadCardText();
    EXPECT_EQ (QXVCheckForUpdateJob::sha256Of (f.installer()), juce::String (packageHash()));
    EXPECT_EQ (HomeListing::under (folder), (std::set<juce::String> { "Changelog.txt", "Orbitone v1.3.0.tar.gz" }));
    EXPECT_EQ (f.before.changesOutsideSupportFolder(), std::vector<juce::String>());
    EXPECT_TRUE (f.desktop.getRequests().empty());

    // A temporary file abandoned long ago is cleaned all the same.
    const auto stale = folder.getChildFile ("Orbitone v1.3.0.tar.gz.0badf00d.partial");
    ASSERT_TRUE (stale.replaceWithText ("left by a crash"));
    ASSERT_TRUE (stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
    QXVCheckForUpdateJob again (second.get());
    again.runJob();
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (f.installer().existsAsFile());
}

TEST (HostileService, ATamperedPackageOnDiskIsNeverOfferedAsInstallable)
{
    HostileFixture f;
    ASSERT_TRUE (QXVCheckForUpdateJob::getVersionFolder ("1.3.0").createDirectory());
    ASSERT_TRUE (f.installer().replaceWithText ("tampered"));
    f.replyLatest (200, replyFor ("1.3.0", f.address (PACKAGE_PATH), packageHash()));

    // At start-up: removed, and the download card offered in its place.
    f.runCheck();
    EXPECT_TRUE (f.queued<QXVIssues::InstallNewVersion>().empty());
    EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), 1u);
    EXPECT_FALSE (f.installer().exists());
    EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 0);

    // A package that matched when the card was built but changed before "Continue": not opened,
    // removed, and the download card says why it came back.
    ASSERT_TRUE (f.installer().replaceWithData (PACKAGE_BYTES.data(), PACKAGE_BYTES.size()));
    for (const auto& issue : f.issues()->getAllIssues())
        f.issues()->popActionableIssue (issue);
    f.runCheck();
    const auto install = f.queued<QXVIssues::InstallNewVersion>();
    ASSERT_EQ (install.size(), 1u) << "the matching package is offered";
    EXPECT_TRUE (click (*install.front(), "Install"));
    const auto confirm = f.queued<QXVIssues::InstallNewVersionConfirm>();
    ASSERT_EQ (confirm.size(), 1u);

    ASSERT_TRUE (f.installer().replaceWithText ("tampered after the check"));
    EXPECT_TRUE (click (*confirm.front(), "Continue"));
    f.waitForIdlePools();
    EXPECT_TRUE (f.desktop.getRequests().empty());
    EXPECT_FALSE (f.installer().exists());
    EXPECT_EQ (f.downloadCardText(), "The installer is missing or damaged.");
    EXPECT_EQ (f.before.changesOutsideSupportFolder(), std::vector<juce::String>());
}

TEST (HostileService, VersionsThatAreNotPlainAreStoredButNameNothing)
{
    for (const std::string version : { "1.3", "99999999999.0.0" })
    {
        HostileFixture f;
        f.server.setReply (PACKAGE_PATH, { 200, PACKAGE_BYTES, 0, "application/gzip" });
        f.replyLatest (200, replyFor (version, f.address (PACKAGE_PATH), {}, version));

        f.runCheck();
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), juce::String (version));
        EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_FORCED_VERSION), juce::String (version));
        EXPECT_FALSE (f.processor->getRequestManagerInterface()->hasUpdateCheckFailed()) << version;
        EXPECT_EQ (f.issues()->getNumIssues(), 0) << version;

        f.runDownload();
        EXPECT_EQ (f.server.countRequestsTo (PACKAGE_PATH), 0) << version;
        EXPECT_EQ (f.queued<QXVIssues::DownloadNewVersion>().size(), 1u) << version;
        EXPECT_EQ (HomeListing::under (QXVFolderManager::getUpdatesFolder()), std::set<juce::String>()) << version;
        f.expectNoTrace (version);
    }
}

TEST (HostileService, AServiceThatAnswersWithinFiveSecondsIsReachable)
{
    HostileFixture f;
    f.server.setReply (LATEST_VERSION_PATH, { 200, replyFor ("1.2.0", ""), 4000 });

    f.runCheck();
    EXPECT_EQ (f.setting (QXVVersionHelpers::LAST_KNOWN_VERSION), "1.2.0");
    EXPECT_FALSE (f.processor->getRequestManagerInterface()->hasUpdateCheckFailed());
}

TEST (HostileService, AnUnreachableServiceIsRecordedAsAFailedCheck)
{
    HostileFixture f;
    f.replyLatest (200, replyFor ("1.2.0", ""));
    f.runCheck();
    auto* requests = f.processor->getRequestManagerInterface();
    ASSERT_FALSE (requests->hasUpdateCheckFailed());

    for (const auto& reply : { ScriptedReply { 500, "down" }, ScriptedReply { 200, "not json" } })
    {
        f.replyLatest (reply.status, reply.body);
        f.runCheck();
        EXPECT_TRUE (requests->hasUpdateCheckFailed()) << reply.body;
    }

    setWebServiceBase ("http://127.0.0.1:" + juce::String (findClosedPort()));
    auto unreachable = makeProcessor();
    QXVCheckForUpdateJob check (unreachable.get());
    check.runJob();
    EXPECT_TRUE (unreachable->getRequestManagerInterface()->hasUpdateCheckFailed());

    // "Download" against it: the card says the service could not be reached.
    QXVDownloadUpdateJob download (unreachable.get(), "1.3.0", false);
    download.runJob();
    const auto cards = unreachable->getActionableIssueManager()->getIssuesOfType<QXVIssues::DownloadNewVersion>();
    ASSERT_EQ (cards.size(), 1u);
    EXPECT_EQ (cards.front()->getSubMessageToUser(), "The update service could not be reached.");
    f.expectNoTrace ("unreachable");
}
