#pragma once

#include "QXVRequestBase.h"

#include <optional>
#include <string_view>

// Asks the web service for the latest version of the product. Run synchronously by the update
// jobs; never queued with the request manager, so only its connection report reaches it.
class QXVCheckForUpdateRequest : public QXVRequestBase
{
public:
    explicit QXVCheckForUpdateRequest (QXVProcessorInterface* processorInterface);
    ~QXVCheckForUpdateRequest() override = default;

    // Runs the request on the calling thread with callbacks that do nothing, as the update jobs do.
    QXVRequestResponse runInPlace();

    // The fields of a latest-version reply that the update chain reads.
    struct Reply
    {
        juce::String version;
        juce::String lastForcedVersion;
        juce::String changelog;
        juce::String downloadURL;
        juce::String sha256;
    };

    // Parses a reply's body, the bytes as they arrived, without throwing, through the guarded JSON
    // reader. A body that is not UTF-8, nested deeper than any reply of the service, or that is not
    // a JSON object, or lacks "version" or "changelog" as strings, or carries another known key with
    // a value that is not a string, or a string holding a zero character, gives no reply. An absent
    // or non-string "last_forced_update_version" reads as "0.0.0". The version is kept as it came:
    // whoever uses it to name a file checks it with isVersionText.
    static std::optional<Reply> parseReply (std::string_view bytes);

    // Records on the request manager whether the reply was usable, and gives it back when it was.
    static std::optional<Reply> parseAndRecord (QXVProcessorInterface* processorInterface, const QXVRequestResponse& response);

    static bool isVersionText (const juce::String& version);
    // Whether the service's last forced version is newer than this plug-in.
    static bool isUpdateForced (const juce::String& lastForcedVersion);

    static const juce::String PRODUCT_SLUG;
};
