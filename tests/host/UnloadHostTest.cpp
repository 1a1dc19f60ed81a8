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

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <mutex>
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
// A service on 127.0.0.1 that takes every connection and never ends a reply: it answers nothing, or
// it answers every request with a 200 whose chunked body comes 40 bytes every 100 ms, fast enough that
// no slow-reply limit ends it. It keeps what each connection sent.
class EndlessService
{
public:
    enum class Reply
    {
        none,
        trickle
    };

    explicit EndlessService (Reply reply) : mReply (reply)
    {
        mListener = socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (bind (mListener, reinterpret_cast<sockaddr*> (&address), length) == 0
            && getsockname (mListener, reinterpret_cast<sockaddr*> (&address), &length) == 0 && listen (mListener, 64) == 0)
            mPort = ntohs (address.sin_port);
        mThread = std::thread ([this] { run(); });
    }

    ~EndlessService()
    {
        mStop = true;
        mThread.join();
        for (const auto& connection : mConnections)
            close (connection.socket);
        close (mListener);
    }

    int getPort() const noexcept { return mPort; }

    // The connections whose request holds the text (a path, an event's name).
    int countRequestsHolding (const std::string& text) const
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        return (int) std::count_if (mConnections.begin(), mConnections.end(),
                                    [&text] (const Connection& connection) { return connection.received.find (text) != std::string::npos; });
    }

private:
    struct Connection
    {
        int socket = -1;
        std::string received;
        bool open = true;
    };

    void run()
    {
        static const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        static const std::string chunk = "28\r\n" + std::string (40, ' ') + "\r\n";
        auto nextChunk = std::chrono::steady_clock::now();
        while (! mStop.load())
        {
            pollfd waiting { mListener, POLLIN, 0 };
            poll (&waiting, 1, 10);
            const std::lock_guard<std::mutex> lock (mMutex);
            for (int socket; (socket = accept4 (mListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            {
                mConnections.push_back ({ socket, {}, true });
                if (mReply == Reply::trickle)
                    send (socket, head.data(), head.size(), MSG_NOSIGNAL);
            }
            const bool trickleNow = mReply == Reply::trickle && std::chrono::steady_clock::now() >= nextChunk;
            if (trickleNow)
                nextChunk += std::chrono::milliseconds (100);
            for (auto& connection : mConnections)
            {
                if (! connection.open)
                    continue;
                char buffer[4096];
                for (ssize_t got; (got = recv (connection.socket, buffer, sizeof (buffer), 0)) > 0;)
                    if (connection.received.size() < 65536)
                        connection.received.append (buffer, (size_t) got);
                if (trickleNow && send (connection.socket, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN)
                    connection.open = false;
            }
        }
    }

    const Reply mReply;
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop { false };
    mutable std::mutex mMutex;
    std::vector<Connection> mConnections;
    std::thread mThread;
};

// Opens the host's gate (--gate) before each close once the instance closing has sent what it
// sends while open: its health check, its update check and its session's start event are in flight
// at every close, however long a busy machine takes to start them.
class GateAfterRequests
{
public:
    GateAfterRequests (const EndlessService& service, const juce::File& gate, int cycles)
        : mThread ([this, &service, gate, cycles] {
              for (int cycle = 0; cycle < cycles; ++cycle)
              {
                  const auto sent = [&] (const char* request) { return service.countRequestsHolding (request) > cycle; };
                  while (! mStop && ! (sent ("GET /api/v1/health ") && sent ("/versions/latest?") && sent ("\"v3_session_start\"")))
                      std::this_thread::sleep_for (std::chrono::milliseconds (10));
                  if (mStop)
                      return;
                  gate.create();
                  while (! mStop && gate.exists())
                      std::this_thread::sleep_for (std::chrono::milliseconds (10));
              }
          })
    {
    }
    ~GateAfterRequests()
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
    EndlessService server (EndlessService::Reply::none);
    ASSERT_GT (server.getPort(), 0);
    setWebServiceBase ("http://127.0.0.1:" + juce::String (server.getPort()));

    constexpr int cycles = 3;
    const auto gate = orbitone::test::getTemporaryHome().getChildFile ("silent.gate");
    std::optional<GateAfterRequests> gateKeeper (std::in_place, server, gate, cycles);
    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", std::to_string (cycles), "--blocks", "200", "--gate",
                                                                      gate.getFullPathName().toStdString() },
                                                      600000);
    gateKeeper.reset();
    setWebServiceBase ({});
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("gate.timeouts"), 0) << "an instance closed before its requests reached the server";

    expectClosesDoNotWait (run);
}

// Two hundred instances opened, run and closed in one process: threads, descriptors and memory
// are where they were after the first twenty.
TEST (UnloadHost, TwoHundredOpenCloseCyclesLeaveNothingBehind)
{
    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", "200", "--blocks", "20", "--wait-ms", "500" }, 300000);
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("open_close.cycles"), 200);
    ASSERT_TRUE (run.has ("open_close.baseline.threads") && run.has ("open_close.end.threads")) << "the host counted what it held";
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
    EndlessService server (EndlessService::Reply::trickle);
    ASSERT_GT (server.getPort(), 0);
    setWebServiceBase ("http://127.0.0.1:" + juce::String (server.getPort()));

    // The end's transfers have a short grace and then end: at the end the host waits until its
    // threads and files are back to what it held before the first instance, for at most a bound only
    // a transfer that never ends reaches.
    constexpr int cycles = 12;
    const auto gate = orbitone::test::getTemporaryHome().getChildFile ("trickling.gate");
    std::optional<GateAfterRequests> gateKeeper (std::in_place, server, gate, cycles);
    const auto start = std::chrono::steady_clock::now();
    const auto run = orbitone::test::runHostOnPlugin ("open-close", { "--times", std::to_string (cycles), "--blocks", "200", "--gate",
                                                                      gate.getFullPathName().toStdString(), "--wait-ms",
                                                                      std::to_string (QXVRequestBase::STOPPED_EXCHANGE_GRACE_MILLISECONDS + 30000) },
                                                      600000);
    const auto totalMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    gateKeeper.reset();
    setWebServiceBase ({});
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("gate.timeouts"), 0) << "an instance closed before its requests reached the server";
    EXPECT_GT (server.countRequestsHolding ("\"v3_session_end\""), 0) << "the session's end met the service too";

    // What JUCE keeps once the first instance has run (its message and timer threads) is the
    // baseline; every cycle after it must add nothing.
    ASSERT_TRUE (run.has ("open_close.baseline.threads") && run.has ("open_close.end.threads")) << "the host counted what it held";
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
