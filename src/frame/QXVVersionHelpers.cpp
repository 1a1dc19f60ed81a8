/*
 * Compares dotted version strings by number and reads or writes three version settings through the
 * processor's global info. Every getter and setter goes through _getVersion or _setVersion, which
 * cope with a missing processor or missing global info: reads then give NO_VERSION and writes do
 * nothing.
 */
#include "QXVVersionHelpers.h"

#include "QXVGlobalInfoInterface.h"
#include "QXVProcessorInterface.h"

const juce::Identifier QXVVersionHelpers::LAST_IGNORED_VERSION { "LAST_IGNORED_VERSION" };
const juce::Identifier QXVVersionHelpers::LAST_KNOWN_VERSION { "LAST_KNOWN_VERSION" };
const juce::Identifier QXVVersionHelpers::LAST_FORCED_VERSION { "LAST_FORCED_VERSION" };
const juce::String QXVVersionHelpers::NO_VERSION { "0.0.0" };

namespace QXVUrlDefines
{
const juce::URL SUPPORT_URL { "https://www.corvexa.invalid/support" };
const juce::URL ACCOUNT_PRODUCTS_URL { "https://www.corvexa.invalid/account/products" };
const juce::URL MANUAL_URL { "https://www.corvexa.invalid/orbitone-manual" };
} // namespace QXVUrlDefines

namespace
{
// Nine digits always fit a 32-bit int; a longer part is treated as malformed.
constexpr int MAX_PART_DIGITS = 9;

bool splitVersion (const juce::String& version, juce::StringArray& parts)
{
    if (! version.containsOnly (".1234567890"))
        return false;

    parts.addTokens (version, ".", "");
    if (parts.size() != 3)
        return false;

    for (const auto& part : parts)
        if (part.length() > MAX_PART_DIGITS)
            return false;

    return true;
}
} // namespace

// Compares part by part as integers, so "1.2.0" against "1.10.0" gives true (2 < 10), although the
// text sorts the other way. The first part that differs decides the result. With majorOnly only
// the major part counts, so "1.2.0" against "1.9.0" gives false and against "2.0.0" gives true.
// Equal versions give false.
bool QXVVersionHelpers::_newVersionGreater (const juce::String& first, const juce::String& second, bool majorOnly)
{
    juce::StringArray firstParts, secondParts;
    if (! splitVersion (first, firstParts) || ! splitVersion (second, secondParts))
        return false;

    for (int i = 0; i < 3; ++i)
    {
        const auto a = firstParts[i].getIntValue();
        const auto b = secondParts[i].getIntValue();

        if (a != b)
            return b > a;
        if (majorOnly)
            return false;
    }
    return false;
}

// A missing processor, missing global info or unset key all read as NO_VERSION.
juce::String QXVVersionHelpers::_getVersion (QXVProcessorInterface* processorInterface, const juce::Identifier& key)
{
    if (processorInterface == nullptr || processorInterface->getGlobalInfo() == nullptr)
        return NO_VERSION;
    return processorInterface->getGlobalInfo()->getSetting (key, NO_VERSION).toString();
}

void QXVVersionHelpers::_setVersion (QXVProcessorInterface* processorInterface, const juce::Identifier& key, const juce::String& version)
{
    if (processorInterface != nullptr)
        if (auto* globalInfo = processorInterface->getGlobalInfo())
            globalInfo->setSetting (key, version);
}

juce::String QXVVersionHelpers::getLastIgnoredVersion (QXVProcessorInterface* processorInterface)
{
    return _getVersion (processorInterface, LAST_IGNORED_VERSION);
}

void QXVVersionHelpers::setLastIgnoredVersion (QXVProcessorInterface* processorInterface, const juce::String& version)
{
    _setVersion (processorInterface, LAST_IGNORED_VERSION, version);
}

// Stores NO_VERSION, which any well-formed version with a nonzero part counts as newer, for
// example "0.0.1".
void QXVVersionHelpers::resetLastIgnoredVersion (QXVProcessorInterface* processorInterface)
{
    setLastIgnoredVersion (processorInterface, NO_VERSION);
}

juce::String QXVVersionHelpers::getLastKnownVersion (QXVProcessorInterface* processorInterface)
{
    return _getVersion (processorInterface, LAST_KNOWN_VERSION);
}

juce::String QXVVersionHelpers::getLastForcedVersion (QXVProcessorInterface* processorInterface)
{
    return _getVersion (processorInterface, LAST_FORCED_VERSION);
}

void QXVVersionHelpers::setLastForcedVersion (QXVProcessorInterface* processorInterface, const juce::String& version)
{
    _setVersion (processorInterface, LAST_FORCED_VERSION, version);
}
