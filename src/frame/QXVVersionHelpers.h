#pragma once

#include <juce_core/juce_core.h>

class QXVProcessorInterface;

// Version comparison and the three version keys kept in the machine-wide settings.
class QXVVersionHelpers
{
public:
    static const juce::Identifier LAST_IGNORED_VERSION;
    static const juce::Identifier LAST_KNOWN_VERSION;
    static const juce::Identifier LAST_FORCED_VERSION;
    static const juce::String NO_VERSION;

    // True when `second` is newer than `first` (major, minor, patch; with majorOnly, the major
    // number alone). Anything but three dot-separated decimal parts of at most nine digits is
    // malformed and never newer.
    static bool _newVersionGreater (const juce::String& first, const juce::String& second, bool majorOnly);

    static juce::String getLastIgnoredVersion (QXVProcessorInterface* processorInterface);
    static void setLastIgnoredVersion (QXVProcessorInterface* processorInterface, const juce::String& version);
    static void resetLastIgnoredVersion (QXVProcessorInterface* processorInterface);
    static juce::String getLastKnownVersion (QXVProcessorInterface* processorInterface);
    static juce::String getLastForcedVersion (QXVProcessorInterface* processorInterface);
    static void setLastForcedVersion (QXVProcessorInterface* processorInterface, const juce::String& version);

private:
    static juce::String _getVersion (QXVProcessorInterface* processorInterface, const juce::Identifier& key);
    static void _setVersion (QXVProcessorInterface* processorInterface, const juce::Identifier& key, const juce::String& version);
};

// Pages of the maker's web site that the program opens.
namespace QXVUrlDefines
{
extern const juce::URL SUPPORT_URL;
extern const juce::URL ACCOUNT_PRODUCTS_URL;
extern const juce::URL MANUAL_URL;
} // namespace QXVUrlDefines
