#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct Curl_URL;

// An address parsed once by libcurl's own URL parser, so that every rule about it is applied to the
// host exactly as the transfer will use it: percent escapes decoded, numeric IPv4 forms such as
// 2130706433 or 0x7f.1 written out, user names and fragments split off. The transfer is handed this
// same parsed address, never the text again.
class QXVServiceAddress
{
public:
    // Empty (isValid false) when libcurl cannot parse the text as an absolute address.
    static QXVServiceAddress parse (const juce::String& text);

    QXVServiceAddress();
    QXVServiceAddress (const QXVServiceAddress& other);
    QXVServiceAddress& operator= (const QXVServiceAddress& other);
    QXVServiceAddress (QXVServiceAddress&&) noexcept;
    QXVServiceAddress& operator= (QXVServiceAddress&&) noexcept;
    ~QXVServiceAddress();

    bool isValid() const noexcept { return mHandle != nullptr; }

    // A reference (absolute, or relative such as "/next" or "?page=2") resolved against this one.
    QXVServiceAddress resolve (const juce::String& reference) const;

    juce::String toString() const;
    // Lower-case scheme, "http" or "https" for any address a request may use.
    juce::String getScheme() const { return mScheme; }
    // Lower-case by ASCII rules (never the locale's), percent escapes decoded, without brackets
    // around an IPv6 literal; trailing dots kept.
    juce::String getHost() const { return mHost; }
    // Scheme, host and port, for telling whether two addresses belong to the same origin.
    juce::String getOrigin() const;

    // 127.0.0.0/8, ::1 or "localhost" as written (curl answers that name itself).
    bool isLoopback() const;
    // Never looked up: a host under the reserved ".invalid" domain, whatever its case or trailing
    // dots, and any name that is not plain ASCII letters, digits, '-' and '.' (the service's names
    // are), since the transfer would map such a name to another before the lookup. IPv6 literals
    // and numeric IPv4 forms are not names and pass.
    bool isNeverResolved() const;
    // https, or http to a loopback host.
    bool isAllowedForRequests() const;

    static bool isLoopbackHost (const juce::String& host);
    static bool isNeverResolvedHost (const juce::String& host);

    // The parsed form for the transfer; owned by this object.
    Curl_URL* getHandle() const noexcept { return mHandle.get(); }

private:
    struct HandleDeleter
    {
        void operator() (Curl_URL* handle) const noexcept;
    };
    using Handle = std::unique_ptr<Curl_URL, HandleDeleter>;

    explicit QXVServiceAddress (Handle handle);

    Handle mHandle;
    juce::String mScheme;
    juce::String mHost;
};
