#pragma once

#include <juce_core/juce_core.h>

class QXVProcessorInterface;

// The addresses of the maker's web service. The built-in bases lie under the reserved ".invalid"
// domain, so nothing leaves the machine unless the machine-wide "WEB_SERVICE_BASE_URL" names a
// service; such an override must be https, or plain http to a loopback address.
class QXVWebServiceEndpoints
{
public:
    static const juce::String PRODUCTION_API_BASE;
    static const juce::String STAGING_API_BASE;
    static const juce::Identifier WEB_SERVICE_BASE_URL;

    // The base for API and event requests, without a trailing slash. An override that is not
    // acceptable is refused with a log line and the built-in base is used.
    static juce::String getApiBase (QXVProcessorInterface* processorInterface);

    // Whether the text may serve as a base: https, or http to a loopback host; no query or fragment.
    static bool isAcceptableOverride (const juce::String& base);

    // Whether a request may go to the address, the first one or any it is redirected to: https,
    // or http to a loopback host, with a host and no white space.
    static bool isAcceptableDownloadAddress (const juce::String& address);

    // The host of an address as libcurl will use it (percent escapes decoded, numeric forms written
    // out), lower-case, without port, user or brackets; empty when there is none.
    static juce::String getHost (const juce::String& address);
    static bool isLoopbackHost (const juce::String& host);
    // True for hosts under the reserved ".invalid" domain, which must never be looked up.
    static bool isNeverResolvedHost (const juce::String& host);
};
