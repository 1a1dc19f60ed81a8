// The plug-in on a machine so busy that a woken thread waits long to run: with host/StarvedWaitsPreload.c
// preloaded, every timed wait of a thread other than the host's main thread returns 1.5 s late once the
// host has run 1.5 s. Opening, playing, closing and unloading still end cleanly. Before, a stop that ran
// out of time killed a pool thread, and the kill aborted the host.

#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include "frame/QXVGlobalInfo.h"
#include "online/QXVWebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int STARVE_AFTER_MILLISECONDS = 1500;
constexpr int LATE_BY_MILLISECONDS = 1500;

// A socket on 127.0.0.1 that never answers: the system completes every connection into its backlog,
// and the connections taken from it are held open, unanswered, until the port goes, so the plug-in's
// requests are still running when it closes.
class UnansweredPort
{
public:
    UnansweredPort()
    {
        // Non-blocking, so taking the connections out of the backlog stops once it is empty.
        mSocket = socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (bind (mSocket, reinterpret_cast<sockaddr*> (&address), length) == 0
            && getsockname (mSocket, reinterpret_cast<sockaddr*> (&address), &length) == 0 && listen (mSocket, 64) == 0)
            mPort = ntohs (address.sin_port);
    }
    ~UnansweredPort()
    {
        for (const auto connection : mHeld)
            close (connection);
        close (mSocket);
    }

    int getPort() const noexcept { return mPort; }
    int countConnections() const noexcept { return (int) mHeld.size(); }

    // Waits until a connection comes (or stop is set) and takes every waiting one out of the
    // backlog, holding it open; false when stopped first.
    bool awaitConnections (const std::atomic<bool>& stop)
    {
        pollfd waiting { mSocket, POLLIN, 0 };
        while (! stop && poll (&waiting, 1, 20) <= 0)
            ;
        if (stop)
            return false;
        for (int connection; (connection = accept4 (mSocket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            mHeld.push_back (connection);
        return true;
    }

private:
    int mSocket = -1;
    int mPort = 0;
    std::vector<int> mHeld;
};

// Opens the host's gate before each close once the instance closing has reached the service: a
// request comes before each gate, however long a starved machine takes to start one.
class GateAfterEachConnection
{
public:
    GateAfterEachConnection (UnansweredPort& port, const juce::File& gate, int cycles)
        : mThread ([this, &port, gate, cycles] {
              for (int cycle = 0; cycle < cycles && port.awaitConnections (mStop); ++cycle)
              {
                  gate.create();
                  while (! mStop && gate.exists())
                      std::this_thread::sleep_for (std::chrono::milliseconds (20));
              }
          })
    {
    }
    ~GateAfterEachConnection()
    {
        mStop = true;
        mThread.join();
    }

private:
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

void setWebServiceBase (const juce::String& base)
{
    QXVGlobalInfo info (nullptr);
    info.setSetting (QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL, base);
    info.saveToDisk();
}

orbitone::test::EnvironmentChanges starvedHost()
{
    orbitone::test::EnvironmentChanges changes { { "LD_PRELOAD", std::string (ORBITONE_STARVED_WAITS_PRELOAD) },
                                                 { "ORBITONE_STARVE_AFTER_MS", std::to_string (STARVE_AFTER_MILLISECONDS) },
                                                 { "ORBITONE_STARVE_MS", std::to_string (LATE_BY_MILLISECONDS) } };
    // The sanitizer build's host loads AddressSanitizer's shared runtime, which otherwise insists on
    // coming before every preloaded library.
    if constexpr (ASAN_BUILD)
    {
        const char* options = std::getenv ("ASAN_OPTIONS");
        changes.push_back ({ "ASAN_OPTIONS", std::string (options != nullptr ? options : "") + ":verify_asan_link_order=0" });
    }
    return changes;
}

long long countStarvedWaits (const orbitone::test::HostRun& run)
{
    const auto at = run.errors.rfind ("starved_waits=");
    return at == std::string::npos ? -1 : std::atoll (run.errors.c_str() + at + 14);
}
} // namespace

// Two instances, the second opened while the machine is already starved: its pools are made and
// deleted by the housekeeping tick then, and both close with the starvation in full force. Without a
// service the requests end at once; with one that never answers, each instance closes only once its
// requests have reached the service, so they are still running at each close.
TEST (StarvedThreadsHost, OpenPlayCloseAndUnloadEndWithoutKillingAThread)
{
    constexpr int cycles = 2;
    struct Case
    {
        const char* service;
        bool answers;
    };
    for (const auto& c : { Case { "none", true }, Case { "never answers", false } })
    {
        UnansweredPort unanswered;
        ASSERT_GT (unanswered.getPort(), 0);
        const auto gate = juce::File::createTempFile ("gate");
        std::vector<std::string> options { "--times", std::to_string (cycles), "--blocks", "200", "--settle-ms",
                                           std::to_string (STARVE_AFTER_MILLISECONDS + 500) };
        std::optional<GateAfterEachConnection> gateKeeper;
        if (! c.answers)
        {
            setWebServiceBase ("http://127.0.0.1:" + juce::String (unanswered.getPort()));
            options.insert (options.end(), { "--gate", gate.getFullPathName().toStdString() });
            gateKeeper.emplace (unanswered, gate, cycles);
        }
        const auto run = orbitone::test::runHostOnPlugin ("open-close", options, 600000, starvedHost());
        gateKeeper.reset();
        setWebServiceBase ({});
        gate.deleteFile();
        if (! c.answers)
        {
            EXPECT_EQ (run.getInt ("gate.timeouts"), 0) << "an instance closed before its requests reached the service";
            EXPECT_GE (unanswered.countConnections(), cycles);
        }

        EXPECT_EQ (run.exitCode, 0) << "service " << c.service << ": " << run.describe();
        EXPECT_EQ (run.getInt ("open_close.cycles"), cycles) << "service " << c.service;
        EXPECT_EQ (run.errors.find ("killing thread by force"), std::string::npos) << "service " << c.service << ": " << run.errors;
        EXPECT_EQ (run.output.find ("killing thread by force"), std::string::npos) << "service " << c.service;
        EXPECT_GT (countStarvedWaits (run), 0) << "service " << c.service << ": the preload was not in effect";
    }
}
