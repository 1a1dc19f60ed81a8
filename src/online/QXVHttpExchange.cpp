#include "QXVHttpExchange.h"

#include <curl/curl.h>

#include <memory>

namespace
{
// Process-wide set-up, once, before the first transfer (thread-safe in the libcurl we build against).
void initialiseOnce()
{
    static const bool initialised = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    juce::ignoreUnused (initialised);
}

struct MultiDeleter
{
    void operator() (CURLM* multi) const noexcept { curl_multi_cleanup (multi); }
};
struct HeaderListDeleter
{
    void operator() (curl_slist* list) const noexcept { curl_slist_free_all (list); }
};

// Bounds a reply that stalls: under 100 bytes a second for this long ends it.
constexpr long LOW_SPEED_BYTES_PER_SECOND = 100;
} // namespace

QXVHttpExchange::QXVHttpExchange (const QXVServiceAddress& address, juce::String method, juce::StringArray headerLines, juce::MemoryBlock body,
                                  int connectionTimeoutMilliseconds)
    : mAddress (address), mMethod (std::move (method)), mHeaderLines (std::move (headerLines)), mBody (std::move (body)),
      mConnectionTimeoutMilliseconds (connectionTimeoutMilliseconds)
{
    initialiseOnce();
    mEasy = curl_easy_init();
}

QXVHttpExchange::~QXVHttpExchange()
{
    if (mEasy != nullptr)
        curl_easy_cleanup (static_cast<CURL*> (mEasy));
}

size_t QXVHttpExchange::_onData (char* data, size_t size, size_t count, void* self)
{
    auto& exchange = *static_cast<QXVHttpExchange*> (self);
    const auto bytes = size * count;

    if (isRedirect (exchange.getStatusCode()))
    {
        exchange.mRedirectBodyBytes += bytes;
        return exchange.mRedirectBodyBytes <= MAX_REDIRECT_BODY_BYTES ? bytes : 0;
    }

    if (exchange.mSink != nullptr && *exchange.mSink && ! (*exchange.mSink) (exchange, data, bytes))
    {
        exchange.mSinkRefused = true;
        return 0;
    }
    return bytes;
}

QXVHttpExchange::Outcome QXVHttpExchange::perform (const DataSink& sink, const StopCheck& shouldStop)
{
    auto* easy = static_cast<CURL*> (mEasy);
    // The address rule is applied before any exchange; this is its last door before the resolver.
    if (easy == nullptr || ! mAddress.isValid() || mAddress.isNeverResolved())
        return Outcome::Failed;

    mSink = &sink;
    mSinkRefused = false;
    mRedirectBodyBytes = 0;

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const auto& line : mHeaderLines)
        if (line.isNotEmpty())
            headers.reset (curl_slist_append (headers.release(), line.toRawUTF8()));
    // Never wait for a "100 Continue" before sending a body.
    headers.reset (curl_slist_append (headers.release(), "Expect:"));

    const auto* version = curl_version_info (CURLVERSION_NOW);
    const juce::String userAgent = juce::String ("curl/") + (version != nullptr ? version->version : "");
    const auto timeoutSeconds = (long) (mConnectionTimeoutMilliseconds + 999) / 1000;

    // The parsed address itself goes to the transfer, so the host it connects to is the one the
    // address rules were applied to. Redirects and every protocol but http and https are refused.
    // A transfer ended during its name lookup leaves the lookup's thread to finish alone instead of
    // joining it, which would hold a stop (and so an instance's close) for as long as the resolver.
    bool ok = curl_easy_setopt (easy, CURLOPT_CURLU, mAddress.getHandle()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &QXVHttpExchange::_onData) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
    if (ok && timeoutSeconds > 0)
        ok = curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) mConnectionTimeoutMilliseconds) == CURLE_OK
             && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, LOW_SPEED_BYTES_PER_SECOND) == CURLE_OK
             && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds) == CURLE_OK;
    if (ok && (mMethod == "POST" || ! mBody.isEmpty()))
        ok = curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) mBody.getSize()) == CURLE_OK
             && curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, mBody.isEmpty() ? "" : static_cast<const char*> (mBody.getData())) == CURLE_OK;
    if (ok && mMethod != "GET" && mMethod != "POST")
        ok = curl_easy_setopt (easy, CURLOPT_CUSTOMREQUEST, mMethod.toRawUTF8()) == CURLE_OK;
    if (! ok)
        return Outcome::Failed;

    const std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (multi == nullptr || curl_multi_add_handle (multi.get(), easy) != CURLM_OK)
        return Outcome::Failed;

    // Removing the handle, and then the multi handle going, closes the connection whatever state it is in.
    struct Detach
    {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle (multi, easy); }
    } const detach { multi.get(), easy };

    for (;;)
    {
        int running = 0;
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
            return Outcome::Failed;

        int queued = 0;
        while (const auto* message = curl_multi_info_read (multi.get(), &queued))
        {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
                continue;
            if (mSinkRefused)
                return Outcome::Refused;
            return message->data.result == CURLE_OK ? Outcome::Answered : Outcome::Failed;
        }

        if (shouldStop && shouldStop())
            return Outcome::Stopped;
        if (curl_multi_poll (multi.get(), nullptr, 0, STOP_POLL_MILLISECONDS, nullptr) != CURLM_OK)
            return Outcome::Failed;
    }
}

int QXVHttpExchange::getStatusCode() const
{
    long code = 0;
    if (mEasy == nullptr || curl_easy_getinfo (static_cast<CURL*> (mEasy), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK)
        return 0;
    return (int) code;
}

juce::int64 QXVHttpExchange::getDeclaredLength() const
{
    curl_off_t length = -1;
    if (mEasy == nullptr || curl_easy_getinfo (static_cast<CURL*> (mEasy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return (juce::int64) length;
}

juce::String QXVHttpExchange::getRedirectAddress() const
{
    char* address = nullptr;
    if (mEasy == nullptr || ! isRedirect (getStatusCode())
        || curl_easy_getinfo (static_cast<CURL*> (mEasy), CURLINFO_REDIRECT_URL, &address) != CURLE_OK || address == nullptr)
        return {};
    return juce::String::fromUTF8 (address);
}
