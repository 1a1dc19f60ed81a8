/*
 * Picks the web service base address. The built-in production or staging base is used unless a
 * setting overrides it with an address that passes the checks here. An accepted override is used
 * with its trailing slashes removed. A refused override is logged as a warning and the built-in
 * base is used instead.
 */
#include "QXVWebServiceEndpoints.h"

#include "QXVServiceAddress.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLogger.h"
#include "frame/QXVProcessorInterface.h"

const juce::String QXVWebServiceEndpoints::PRODUCTION_API_BASE = "https://api.corvexa.invalid";
const juce::String QXVWebServiceEndpoints::STAGING_API_BASE = "https://staging-api.corvexa.invalid";
const juce::Identifier QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL { "WEB_SERVICE_BASE_URL" };

juce::String QXVWebServiceEndpoints::getApiBase (QXVProcessorInterface* processorInterface)
{
    auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    // Without global info there is neither a staging flag nor a setting, so production is used.
    if (globalInfo == nullptr)
        return PRODUCTION_API_BASE;

    const auto builtIn = globalInfo->isPointingToStaging() ? STAGING_API_BASE : PRODUCTION_API_BASE;
    const auto override = globalInfo->getSetting (WEB_SERVICE_BASE_URL, {}).toString().trim();
    if (override.isEmpty())
        return builtIn;

    if (! isAcceptableOverride (override))
    {
        const juce::String text = "refusing web service base \"" + override + "\": only https, or http to a loopback address, is allowed";
        // Goes to the processor's logger when it has one, else to the static logger.
        if (auto* logger = processorInterface->getLogger())
            logger->writeToLog (text, QXVLogLevel::WARN_LEVEL);
        else
            QXVLogger::writeToLogStatic (text, QXVLogLevel::WARN_LEVEL);
        return builtIn;
    }

    auto base = override;
    // Every trailing slash is dropped, so a base ending in "//" gives the same result as one with
    // none.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

bool QXVWebServiceEndpoints::isAcceptableOverride (const juce::String& base)
{
    // Before parsing, an override is refused if it holds whitespace, a query or fragment marker, a
    // backslash, or any character outside the list, such as a non-ASCII letter. Only after that
    // must the parsed address be https, or http to a loopback host.
    if (base.containsAnyOf (" \t\r\n?#\\") || ! base.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/[]@%"))
        return false;
    return QXVServiceAddress::parse (base).isAllowedForRequests();
}

bool QXVWebServiceEndpoints::isAcceptableDownloadAddress (const juce::String& address)
{
    // Download addresses get only the parse and scheme rule, without the character list applied to
    // overrides.
    return QXVServiceAddress::parse (address).isAllowedForRequests();
}

// Empty when the text does not parse.
juce::String QXVWebServiceEndpoints::getHost (const juce::String& address) { return QXVServiceAddress::parse (address).getHost(); }

bool QXVWebServiceEndpoints::isLoopbackHost (const juce::String& host) { return QXVServiceAddress::isLoopbackHost (host); }

bool QXVWebServiceEndpoints::isNeverResolvedHost (const juce::String& host) { return QXVServiceAddress::isNeverResolvedHost (host); }
