#pragma once

#include "QXVServiceAddress.h"

#include <juce_core/juce_core.h>

#include <functional>

// One HTTP exchange (a single hop: redirects are not followed) run by libcurl on the calling thread.
// The caller is asked every few milliseconds whether to stop; a stop ends the transfer at once and
// closes its connection, so nothing of it outlives the call but, when it stopped during the name
// lookup, the resolver's thread, which ends by itself when the lookup does. An address the rule
// says is never looked up fails at once.
class QXVHttpExchange
{
public:
    enum class Outcome
    {
        Answered, // a whole reply arrived
        Stopped,  // the caller asked to stop
        Refused,  // the data sink refused the reply
        Failed    // no connection, or the reply broke off
    };

    // Receives the reply's body as it arrives (never that of a redirect); false ends the transfer.
    using DataSink = std::function<bool (QXVHttpExchange&, const char* data, size_t size)>;
    using StopCheck = std::function<bool()>;

    QXVHttpExchange (const QXVServiceAddress& address, juce::String method, juce::StringArray headerLines, juce::MemoryBlock body,
                     int connectionTimeoutMilliseconds);
    ~QXVHttpExchange();

    Outcome perform (const DataSink& sink, const StopCheck& shouldStop);

    // Valid inside the sink and after perform.
    int getStatusCode() const;
    // The length the reply declared, or -1.
    juce::int64 getDeclaredLength() const;
    // The absolute address a redirect names; empty when the reply is no redirect.
    juce::String getRedirectAddress() const;

    static bool isRedirect (int code) noexcept { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

    // How often a running transfer asks whether to stop.
    static constexpr int STOP_POLL_MILLISECONDS = 5;
    // A redirect's own body is read and dropped, up to this much.
    static constexpr size_t MAX_REDIRECT_BODY_BYTES = 64 * 1024;

private:
    static size_t _onData (char* data, size_t size, size_t count, void* self);

    const QXVServiceAddress mAddress;
    const juce::String mMethod;
    const juce::StringArray mHeaderLines;
    const juce::MemoryBlock mBody;
    const int mConnectionTimeoutMilliseconds;

    void* mEasy = nullptr;
    const DataSink* mSink = nullptr;
    bool mSinkRefused = false;
    size_t mRedirectBodyBytes = 0;

    JUCE_DECLARE_NON_COPYABLE (QXVHttpExchange)
};
