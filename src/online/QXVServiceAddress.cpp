#include "QXVServiceAddress.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <cstring>

namespace
{
juce::String getPart (CURLU* handle, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    if (curl_url_get (handle, part, &text, flags) != CURLUE_OK || text == nullptr)
        return {};
    const auto result = juce::String::fromUTF8 (text);
    curl_free (text);
    return result;
}

// Case folded by ASCII rules only: a locale's lower case may map "I" to a dotless "i", which would
// hide "INVALID" from the rule while the resolver is still asked for the name as written.
juce::String toAsciiLowerCase (const juce::String& text)
{
    juce::String lower;
    lower.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto character : text)
        lower += (character >= 'A' && character <= 'Z') ? (juce::juce_wchar) (character + ('a' - 'A')) : character;
    return lower;
}

bool isIpv6Literal (const juce::String& host)
{
    in6_addr address {};
    return inet_pton (AF_INET6, host.toRawUTF8(), &address) == 1;
}

// The service's names: ASCII letters, digits, '-' and '.'. Anything else reaches the resolver only
// through the transfer's international-name mapping, which turns full-width letters, an ideographic
// full stop or a soft hyphen into a name no rule here has seen.
bool isPlainHostName (const juce::String& host)
{
    return host.isNotEmpty() && host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.");
}

juce::String withoutBrackets (const juce::String& host)
{
    return host.startsWithChar ('[') && host.endsWithChar (']') ? host.substring (1, host.length() - 1) : host;
}
} // namespace

void QXVServiceAddress::HandleDeleter::operator() (Curl_URL* handle) const noexcept { curl_url_cleanup (handle); }

QXVServiceAddress::QXVServiceAddress() = default;
QXVServiceAddress::QXVServiceAddress (QXVServiceAddress&&) noexcept = default;
QXVServiceAddress& QXVServiceAddress::operator= (QXVServiceAddress&&) noexcept = default;
QXVServiceAddress::~QXVServiceAddress() = default;

QXVServiceAddress::QXVServiceAddress (const QXVServiceAddress& other)
    : QXVServiceAddress (Handle (other.mHandle != nullptr ? curl_url_dup (other.mHandle.get()) : nullptr))
{
}

QXVServiceAddress& QXVServiceAddress::operator= (const QXVServiceAddress& other)
{
    if (this != &other)
        *this = QXVServiceAddress (other);
    return *this;
}

QXVServiceAddress::QXVServiceAddress (Handle handle)
{
    if (handle == nullptr)
        return;

    const auto host = withoutBrackets (toAsciiLowerCase (getPart (handle.get(), CURLUPART_HOST, CURLU_URLDECODE)));
    // A host that decodes to control characters or nothing cannot be checked, so it is not used.
    if (host.isEmpty() || host.containsAnyOf ("\r\n\t /\\@") || host.containsChar (0))
        return;

    mScheme = toAsciiLowerCase (getPart (handle.get(), CURLUPART_SCHEME));
    mHost = host;
    mHandle = std::move (handle);
}

QXVServiceAddress QXVServiceAddress::parse (const juce::String& text)
{
    Handle handle (curl_url());
    if (handle == nullptr || text.containsAnyOf ("\r\n\t ") || curl_url_set (handle.get(), CURLUPART_URL, text.toRawUTF8(), 0) != CURLUE_OK)
        return {};
    return QXVServiceAddress (std::move (handle));
}

QXVServiceAddress QXVServiceAddress::resolve (const juce::String& reference) const
{
    if (mHandle == nullptr || reference.containsAnyOf ("\r\n\t "))
        return {};
    Handle handle (curl_url_dup (mHandle.get()));
    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, reference.toRawUTF8(), 0) != CURLUE_OK)
        return {};
    return QXVServiceAddress (std::move (handle));
}

juce::String QXVServiceAddress::toString() const { return mHandle != nullptr ? getPart (mHandle.get(), CURLUPART_URL) : juce::String(); }

juce::String QXVServiceAddress::getOrigin() const
{
    if (mHandle == nullptr)
        return {};
    return mScheme + "://" + mHost + ":" + getPart (mHandle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

bool QXVServiceAddress::isLoopback() const { return isValid() && isLoopbackHost (mHost); }
bool QXVServiceAddress::isNeverResolved() const { return isValid() && isNeverResolvedHost (mHost); }

bool QXVServiceAddress::isAllowedForRequests() const
{
    return isValid() && (mScheme == "https" || (mScheme == "http" && isLoopback()));
}

bool QXVServiceAddress::isLoopbackHost (const juce::String& host)
{
    // Only the literal forms count: inet_pton takes nothing but plain dotted quads and IPv6 text, so
    // a name that merely starts like a loopback address never passes.
    const auto text = toAsciiLowerCase (host);
    if (text == "localhost")
        return true;

    in_addr v4 {};
    if (inet_pton (AF_INET, text.toRawUTF8(), &v4) == 1)
        return (ntohl (v4.s_addr) >> 24) == 127;

    in6_addr v6 {};
    if (inet_pton (AF_INET6, text.toRawUTF8(), &v6) == 1)
        return std::memcmp (&v6, &in6addr_loopback, sizeof (v6)) == 0;
    return false;
}

bool QXVServiceAddress::isNeverResolvedHost (const juce::String& host)
{
    const auto bare = withoutBrackets (host);
    if (isIpv6Literal (bare))
        return false;
    if (! isPlainHostName (bare))
        return true;
    const auto lower = toAsciiLowerCase (bare).trimCharactersAtEnd (".");
    return lower == "invalid" || lower.endsWith (".invalid");
}
