#pragma once

#include <condition_variable>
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
};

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
