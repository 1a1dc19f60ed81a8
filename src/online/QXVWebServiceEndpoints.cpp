#include "QXVWebServiceEndpoints.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLogger.h"
#include "frame/QXVProcessorInterface.h"

const juce::String QXVWebServiceEndpoints::PRODUCTION_API_BASE = "https://api.corvexa.invalid";
const juce::String QXVWebServiceEndpoints::STAGING_API_BASE = "https://staging-api.corvexa.invalid";
const juce::Identifier QXVWebServiceEndpoints::WEB_SERVICE_BASE_URL { "WEB_SERVICE_BASE_URL" };

juce::String QXVWebServiceEndpoints::getApiBase (QXVProcessorInterface* processorInterface)
{
    auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    if (globalInfo == nullptr)
        return PRODUCTION_API_BASE;

    const auto builtIn = globalInfo->isPointingToStaging() ? STAGING_API_BASE : PRODUCTION_API_BASE;
    const auto override = globalInfo->getSetting (WEB_SERVICE_BASE_URL, {}).toString().trim();
    if (override.isEmpty())
        return builtIn;

    if (! isAcceptableOverride (override))
    {
        const juce::String text = "refusing web service base \"" + override + "\": only https, or http to a loopback address, is allowed";
        if (auto* logger = processorInterface->getLogger())
            logger->writeToLog (text, QXVLogLevel::WARN_LEVEL);
        else
            QXVLogger::writeToLogStatic (text, QXVLogLevel::WARN_LEVEL);
        return builtIn;
    }

    auto base = override;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

bool QXVWebServiceEndpoints::isAcceptableOverride (const juce::String& base)
{
    if (base.containsAnyOf (" \t\r\n?#\\") || ! base.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/[]@%"))
        return false;

    const auto host = getHost (base);
    if (host.isEmpty())
        return false;

    const auto lower = base.toLowerCase();
    if (lower.startsWith ("https://"))
        return true;
    return lower.startsWith ("http://") && isLoopbackHost (host);
}

juce::String QXVWebServiceEndpoints::getHost (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return {};

    auto authority = address.substring (schemeEnd + 3);
    const auto authorityEnd = authority.indexOfAnyOf ("/?#");
    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);
    if (authority.containsChar ('@'))
        authority = authority.fromLastOccurrenceOf ("@", false, false);

    juce::String host;
    if (authority.startsWithChar ('['))
    {
        if (! authority.containsChar (']'))
            return {};
        host = authority.substring (1, authority.indexOfChar (']'));
    }
    else
    {
        host = authority.upToFirstOccurrenceOf (":", false, false);
    }

    host = host.toLowerCase();
    while (host.endsWithChar ('.'))
        host = host.dropLastCharacters (1);
    return host;
}

bool QXVWebServiceEndpoints::isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "::1")
        return true;

    const auto parts = juce::StringArray::fromTokens (host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;
    return true;
}

bool QXVWebServiceEndpoints::isNeverResolvedHost (const juce::String& host)
{
    const auto lower = host.toLowerCase().trimCharactersAtEnd (".");
    return lower == "invalid" || lower.endsWith (".invalid");
}
