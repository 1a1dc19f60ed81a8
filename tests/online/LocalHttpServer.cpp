/*
 * Runs two loopback test servers and a refused port. LocalHttpServer wraps an httplib server whose
 * single handler records each request under one mutex and looks up the reply scripted for its
 * path. It then waits out any delay and sends the body whole, in timed chunks, or short of a
 * declared length. Delays and chunk pauses wait on one condition variable that the destructor
 * signals. SilentServer is a raw accept loop that reads and never writes.
 */
#include "LocalHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orbitone::test
{
namespace
{
// Binding to port 0 lets the kernel pick a free port; returns -1 when the socket cannot be made or
// bound, closing it in the second case.
int bindLoopbackSocket()
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}

int portOf (int fd)
{
    sockaddr_in address {};
    socklen_t length = sizeof (address);
    ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
    return ntohs (address.sin_port);
}

std::string lowerCase (std::string text)
{
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}
} // namespace

bool RecordedRequest::hasHeader (const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == lowerCase (name))
            return true;
    return false;
}

// Returns the first match in multimap order; an empty result cannot tell a missing header from an
// empty one, which hasHeader can.
std::string RecordedRequest::header (const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == lowerCase (name))
            return value;
    return {};
}

LocalHttpServer::LocalHttpServer() : mServer (std::make_unique<httplib::Server>())
{
    const auto handler = [this] (const httplib::Request& request, httplib::Response& response)
    {
        ScriptedReply reply { 404, {}, 0, "text/plain" };
        {
            std::unique_lock<std::mutex> lock (mMutex);
            RecordedRequest recorded { request.method, request.path, {}, {}, request.body };
            recorded.query.insert (request.params.begin(), request.params.end());
            recorded.headers.insert (request.headers.begin(), request.headers.end());
            mRequests.push_back (std::move (recorded));

            if (auto found = mReplies.find (request.path); found != mReplies.end())
                reply = found->second;

            // wait_for releases the mutex while it waits, so other requests are still recorded
            // during the delay; it returns early once the destructor sets mIsStopping.
            if (reply.delayMilliseconds > 0)
                mStopping.wait_for (lock, std::chrono::milliseconds (reply.delayMilliseconds), [this] { return mIsStopping; });
        }
        response.status = reply.status;
        if (! reply.location.empty())
            response.set_header ("Location", reply.location);

        // Shared so the providers, which httplib calls after this handler returns, can still read
        // the body.
        auto body = std::make_shared<std::string> (reply.body);
        if (reply.chunkBytes > 0)
        {
            // httplib passes the count already sent. Example: a 10-byte body with chunkBytes 4
            // goes out as 4, 4 and 2 bytes, and the call at offset 10 ends the stream; the pause
            // comes before every chunk but the first.
            response.set_chunked_content_provider (reply.contentType, [this, body, reply] (size_t offset, httplib::DataSink& sink)
            {
                if (offset >= body->size())
                {
                    sink.done();
                    return true;
                }
                if (offset > 0 && reply.chunkIntervalMilliseconds > 0)
                {
                    std::unique_lock<std::mutex> lock (mMutex);
                    // True means the server is stopping: returning false abandons the rest of the
                    // body.
                    if (mStopping.wait_for (lock, std::chrono::milliseconds (reply.chunkIntervalMilliseconds), [this] { return mIsStopping; }))
                        return false;
                }
                const auto length = std::min ((size_t) reply.chunkBytes, body->size() - offset);
                return sink.write (body->data() + offset, length);
            });
        }
        else if (reply.declaredLength > body->size())
        {
            // Example: declaredLength 100 and a 40-byte body: the call at offset 0 writes 40
            // bytes, the next at offset 40 returns false, and the client gets a response 60 bytes
            // short.
            response.set_content_provider ((size_t) reply.declaredLength, reply.contentType, [body] (size_t offset, size_t, httplib::DataSink& sink)
            {
                // Sends what it has, then breaks off: the rest of the declared length never comes.
                return offset < body->size() && sink.write (body->data() + offset, body->size() - offset);
            });
        }
        else
        {
            response.set_content (reply.body, reply.contentType.c_str());
        }
    };

    mServer->Get (".*", handler);
    mServer->Post (".*", handler);
    mServer->Put (".*", handler);
    mServer->Delete (".*", handler);

    mPort = mServer->bind_to_any_port ("127.0.0.1");
    // Listening runs on its own thread; the wait below makes sure a request sent right after
    // construction finds the server running.
    mThread = std::thread ([this] { mServer->listen_after_bind(); });
    while (! mServer->is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// Order matters: the flag and notify release delayed handlers and chunk pauses first, so stop can
// end the listening thread and join returns.
LocalHttpServer::~LocalHttpServer()
{
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mIsStopping = true;
    }
    mStopping.notify_all();
    mServer->stop();
    mThread.join();
}

juce::String LocalHttpServer::getBaseURL() const { return "http://127.0.0.1:" + juce::String (mPort); }

void LocalHttpServer::setReply (const std::string& path, ScriptedReply reply)
{
    const std::lock_guard<std::mutex> lock (mMutex);
    mReplies[path] = std::move (reply);
}

std::vector<RecordedRequest> LocalHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mMutex);
    return mRequests;
}

int LocalHttpServer::countRequestsTo (const std::string& path) const
{
    const std::lock_guard<std::mutex> lock (mMutex);
    return (int) std::count_if (mRequests.begin(), mRequests.end(), [&] (const RecordedRequest& r) { return r.path == path; });
}

// When the socket cannot be bound or listened on, the constructor returns with port 0 and no
// thread, which the destructor copes with.
SilentServer::SilentServer()
{
    mListenSocket = bindLoopbackSocket();
    if (mListenSocket < 0 || ::listen (mListenSocket, 16) != 0)
        return;
    mPort = portOf (mListenSocket);

    mThread = std::thread ([this]
    {
        while (! mStop)
        {
            pollfd listening { mListenSocket, POLLIN, 0 };
            if (::poll (&listening, 1, 20) > 0)
            {
                const int connection = ::accept (mListenSocket, nullptr, nullptr);
                if (connection >= 0)
                {
                    const std::lock_guard<std::mutex> lock (mMutex);
                    mConnections.push_back (connection);
                }
            }

            // Drain what the clients send so they never block on a full buffer; answer nothing.
            const std::lock_guard<std::mutex> lock (mMutex);
            for (auto connection : mConnections)
            {
                char buffer[4096];
                while (::recv (connection, buffer, sizeof (buffer), MSG_DONTWAIT) > 0) {}
            }
        }
    });
}

SilentServer::~SilentServer()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    for (auto connection : mConnections)
        ::close (connection);
    if (mListenSocket >= 0)
        ::close (mListenSocket);
}

juce::String SilentServer::getBaseURL() const { return "http://127.0.0.1:" + juce::String (mPort); }

int SilentServer::getNumConnections() const
{
    const std::lock_guard<std::mutex> lock (mMutex);
    return (int) mConnections.size();
}

int findClosedPort()
{
    // Bound but never listening: the port stays ours, and a connection to it is refused.
    static const int fd = bindLoopbackSocket();
    // The socket is made on the first call and kept for the program's life, so every call returns
    // the same port.
    return portOf (fd);
}
} // namespace orbitone::test
