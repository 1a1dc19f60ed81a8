#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>

namespace httplib { class Server; }

namespace orbitone::test
{
// One request as the server saw it.
struct RecordedRequest
{
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string> headers;
    std::string body;

    bool hasHeader (const std::string& name) const;
    std::string header (const std::string& name) const;
};

// What the server answers on one path: status, body and a delay before the answer.
struct ScriptedReply
{
    int status = 200;
    std::string body;
    int delayMilliseconds = 0;
    std::string contentType = "application/json";
    // Sent as the "Location" header when not empty.
    std::string location = {};
    // When above 0: the body goes out chunked (no declared length), this many bytes at a time,
    // with the pause between chunks.
    int chunkBytes = 0;
    int chunkIntervalMilliseconds = 0;
    // When above the body's size: the length declared, of which only the body is sent.
    std::uint64_t declaredLength = 0;
};

// A redirect to the address.
inline ScriptedReply redirectTo (const std::string& address, int status = 302) { return { status, {}, 0, "text/plain", address }; }

// An HTTP server on 127.0.0.1 with a random port that records every request in order and answers
// each path as scripted (404 with an empty body when unscripted). Only for tests: nothing here
// talks to any other address.
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();

    int getPort() const noexcept { return mPort; }
    // "http://127.0.0.1:<port>", the form the web-service override takes.
    juce::String getBaseURL() const;

    void setReply (const std::string& path, ScriptedReply reply);
    std::vector<RecordedRequest> getRequests() const;
    int countRequestsTo (const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> mServer;
    std::thread mThread;
    int mPort = 0;

    mutable std::mutex mMutex;
    std::condition_variable mStopping;
    bool mIsStopping = false;
    std::map<std::string, ScriptedReply> mReplies;
    std::vector<RecordedRequest> mRequests;
};

// A socket on 127.0.0.1 that accepts connections, reads what arrives and never answers.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();

    int getPort() const noexcept { return mPort; }
    juce::String getBaseURL() const;
    int getNumConnections() const;

private:
    int mListenSocket = -1;
    int mPort = 0;
    std::thread mThread;
    std::atomic<bool> mStop { false };
    mutable std::mutex mMutex;
    std::vector<int> mConnections;
};

// A port on 127.0.0.1 on which nothing listens (connections are refused).
int findClosedPort();
} // namespace orbitone::test
