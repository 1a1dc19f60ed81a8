// Closing an instance through the VST2 entry: it never waits on the network, and opening and
// closing again and again leaves nothing behind.

#include "support/HostRunner.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"

#include "frame/QXVGlobalInfo.h"
#include "frame/QXVThreadPoolManager.h"
#include "online/QXVRequestBase.h"
#include "online/QXVWebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// A socket listening on 127.0.0.1 at a port the system chose; the port is written to port.
int listenOnLoopback (int flags, int& port)
{
    const int listener = socket (AF_INET, SOCK_STREAM | flags, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    socklen_t length = sizeof (address);
    getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    port = ntohs (address.sin_port);
    listen (listener, 64);
    return listener;
}

// A server on 127.0.0.1 that takes every connection and never answers, until it is destroyed.
class SilentServer
{
public:
    SilentServer()
    {
        mListener = listenOnLoopback (0, mPort);
        mThread = std::thread ([this] {
            for (;;)
            {
                const int connection = accept (mListener, nullptr, nullptr);
                if (connection < 0 || mStop.load())
                    break;
                ++mAccepted;
                mConnections.push_back (connection);
            }
        });
    }

    ~SilentServer()
    {
        mStop = true;
        shutdown (mListener, SHUT_RDWR);
        close (mListener);
        mThread.join();
        for (int connection : mConnections)
            close (connection);
    }

    int getPort() const noexcept { return mPort; }
    int getAccepted() const noexcept { return mAccepted.load(); }

private:
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop { false };
    std::atomic<int> mAccepted { 0 };
    std::vector<int> mConnections;
    std::thread mThread;
};

// A server on 127.0.0.1 that answers every request with a reply that never ends: a 200 whose chunked
// body comes 40 bytes every 100 ms, fast enough that no slow-reply limit ends it.
class TricklingServer
{
public:
    TricklingServer()
    {
        mListener = listenOnLoopback (SOCK_NONBLOCK, mPort);
        mThread = std::thread ([this] { run(); });
    }

    ~TricklingServer()
    {
        mStop = true;
        mThread.join();
        for (int connection : mConnections)
            close (connection);
        close (mListener);
    }

    int getPort() const noexcept { return mPort; }
    int getAccepted() const noexcept { return mAccepted.load(); }

private:
    void run()
    {
        static const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        static const std::string chunk = "28\r\n" + std::string (40, ' ') + "\r\n";
        while (! mStop.load())
        {
            for (int connection; (connection = accept (mListener, nullptr, nullptr)) >= 0;)
            {
                ++mAccepted;
                mConnections.push_back (connection);
                send (connection, head.data(), head.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            for (auto it = mConnections.begin(); it != mConnections.end();)
            {
                char sink[4096];
                while (recv (*it, sink, sizeof (sink), MSG_DONTWAIT) > 0) {}
                if (send (*it, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
                {
                    close (*it);
                    it = mConnections.erase (it);
                }
                else
                {
                    ++it;
                }
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }

    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop { false };
    std::atomic<int> mAccepted { 0 };
    std::vector<int> mConnections;
    std::thread mThread;
};

void setWebServiceBase (const juce::String& base)
{
    QXVGlobalInfo info (nullptr);
    info.setSetting (QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL, base);
    info.saveToDisk();
}

// A close that waits on something shows twice: in the usual close (the median), which is measured
// well under 100 ms, and in a single close that reaches the time a stop grants a job that ignores it.
// A close the machine alone held up (seen once, 2 s under a sanitizer on a loaded two-core machine)
// moves neither: the longest close is not held to the usual cost.
void expectClosesDoNotWait (const orbitone::test::HostRun& run)
{
    EXPECT_LT (run.getDouble ("open_close.median_close_ms"), 500.0 * SANITIZER_SLOWDOWN)
        << "mean " << run.get ("open_close.mean_close_ms") << " ms, longest " << run.get ("open_close.longest_close_ms") << " ms";
    EXPECT_LT (run.getDouble ("open_close.longest_close_ms"), (double) QXVThreadPoolManager::STOP_TIMEOUT_MILLISECONDS)
        << "in cycle " << run.get ("open_close.longest_close_cycle");
}
} // namespace

// The health check, the update check and the session's end event all go to a server that takes
// the connection and never answers. Closing still returns at once: before, it waited 2 s for the
// end event and then up to 5.5 s for each pool whose request ignored the stop.
TEST (UnloadHost, ClosingNeverWaitsForAServerThatDoesNotAnswer)
{
    SilentServer server;
    setWebServiceBase ("http://127.0.0.1:" + juce::String (server.getPort()));

    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", "3", "--blocks", "200", "--settle-ms", "1200" }, 120000);
    setWebServiceBase ({});
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_GT (server.getAccepted(), 0) << "the requests reached the server";

    expectClosesDoNotWait (run);
}

// Two hundred instances opened, run and closed in one process: threads, descriptors and memory
// are where they were after the first twenty.
TEST (UnloadHost, TwoHundredOpenCloseCyclesLeaveNothingBehind)
{
    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", "200", "--blocks", "20", "--wait-ms", "500" }, 300000);
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("open_close.cycles"), 200);
    EXPECT_LE (run.getInt ("open_close.end.threads"), run.getInt ("open_close.baseline.threads") + 1);
    EXPECT_LE (run.getInt ("open_close.end.fds"), run.getInt ("open_close.baseline.fds"));
    // AddressSanitizer keeps freed memory in quarantine (256 MB) rather than giving it back, so the
    // resident size says nothing there; its leak checker looks at the host's exit instead.
    if constexpr (! ASAN_BUILD)
        EXPECT_LT (run.getInt ("open_close.end.rss_kb") - run.getInt ("open_close.baseline.rss_kb"), 32 * 1024)
            << "resident memory grew by more than 32 MB over 180 cycles";
    expectClosesDoNotWait (run);
}

// The health check, the update check and the session's events meet a service whose replies never
// end. Twelve instances opened and closed in one process leave no thread or descriptor of theirs
// behind once the session end's short grace is over, and the process exits at once: before, each
// cycle left its event transfers running (two threads and six descriptors more per cycle) and the
// exit waited 15 s for them.
TEST (UnloadHost, TransfersToATricklingServiceEndWithTheirInstance)
{
    TricklingServer server;
    setWebServiceBase ("http://127.0.0.1:" + juce::String (server.getPort()));

    const auto start = std::chrono::steady_clock::now();
    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", "12", "--blocks", "200", "--settle-ms", "1200", "--wait-ms",
                                                        std::to_string (QXVRequestBase::STOPPED_EXCHANGE_GRACE_MILLISECONDS + 1000) },
                                                      180000);
    const auto totalMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    setWebServiceBase ({});
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_GE (server.getAccepted(), 12 * 3) << "the requests reached the server";

    // What JUCE keeps once the first instance has run (its message and timer threads) is the
    // baseline; every cycle after it must add nothing.
    std::cout << "threads " << run.get ("open_close.start.threads") << " -> " << run.get ("open_close.baseline.threads") << " -> "
              << run.get ("open_close.end.threads") << ", descriptors " << run.get ("open_close.start.fds") << " -> "
              << run.get ("open_close.baseline.fds") << " -> " << run.get ("open_close.end.fds") << std::endl;
    EXPECT_LE (run.getInt ("open_close.end.threads"), run.getInt ("open_close.baseline.threads"));
    EXPECT_LE (run.getInt ("open_close.end.fds"), run.getInt ("open_close.baseline.fds"));

    // The exit is what the process took beyond its last line. A wait on a left transfer shows as
    // many seconds; the bound leaves a loaded machine several times the usual figure.
    const auto exitMs = totalMs - run.getDouble ("open_close.done_ms");
    std::cout << "exit took " << exitMs << " ms" << std::endl;
    EXPECT_LT (exitMs, 2000.0 * SANITIZER_SLOWDOWN);
    expectClosesDoNotWait (run);
}
