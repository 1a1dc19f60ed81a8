#pragma once

#include "QXVRequestBase.h"

#include <optional>

// Asks the web service for the latest version of the product. Run synchronously by the update
// jobs; never queued with the request manager, so only its connection report reaches it.
class QXVCheckForUpdateRequest : public QXVRequestBase
{
public:
    explicit QXVCheckForUpdateRequest (QXVProcessorInterface* processorInterface);
    ~QXVCheckForUpdateRequest() override = default;

    // The fields of a latest-version reply that the update chain reads.
    struct Reply
    {
        juce::String version;
        juce::String lastForcedVersion;
        juce::String changelog;
        juce::String downloadURL;
        juce::String sha256;
    };

    // Parses a reply without throwing. A body that is not a JSON object, or lacks "version" or
    // "changelog" as strings, or names a version that is not three decimal numbers, or carries
    // another known key with a value that is not a string, gives no reply. An absent or non-string
    // "last_forced_update_version" reads as "0.0.0".
    static std::optional<Reply> parseReply (const juce::String& body);

    static bool isVersionText (const juce::String& version);
    // Whether the service's last forced version is newer than this plug-in.
    static bool isUpdateForced (const juce::String& lastForcedVersion);

    static const juce::String PRODUCT_SLUG;
};
