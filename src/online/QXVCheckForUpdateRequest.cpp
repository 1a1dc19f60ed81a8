/*
 * Builds the GET request for the latest version of the product and runs it synchronously. The JSON
 * body is parsed with guarded limits into a Reply, and the request manager is told whether a
 * usable reply came. Two checks on version text are shared with the update jobs: whether a text is
 * a plain three-number version, and whether the service's last forced version is newer than the
 * running one.
 */
#include "QXVCheckForUpdateRequest.h"

#include "QXVRequestManagerInterface.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVGuardedJsonReader.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

namespace
{
// The reply is one flat object; a reply is never longer than a text request reads.
constexpr QXVGuardedJsonReader::Limits REPLY_LIMITS { QXVRequestBase::MAX_TEXT_REPLY_BYTES, 32 };
} // namespace

const juce::String QXVCheckForUpdateRequest::PRODUCT_SLUG = "orbitone";

QXVCheckForUpdateRequest::QXVCheckForUpdateRequest (QXVProcessorInterface* processorInterface)
    : QXVRequestBase ("Update Request", processorInterface)
{
    mIsPost = false;
    // The product slug goes into the path, and the running version goes in as the product_version
    // parameter.
    mURL = QXVWebServiceEndpoints::getApiBase (processorInterface) + "/api/v2/products/" + PRODUCT_SLUG + "/versions/latest";
    mParameters.set ("product_version", QXVVersion::VERSION);
    mRequestKind = QXVRequestKind::String;
    mSuppressesConnectionIssues = true;
}

QXVRequestResponse QXVCheckForUpdateRequest::runInPlace()
{
    // Empty callbacks, so the response of processBlocking comes back to the caller and nothing
    // else acts on it.
    mSuccessCallback = [] (const QXVRequestResponse&) {};
    mFailureCallback = [] (const QXVRequestResponse&) {};
    return processBlocking();
}

bool QXVCheckForUpdateRequest::isVersionText (const juce::String& version)
{
    const auto parts = juce::StringArray::fromTokens (version, ".", {});
    if (parts.size() != 3)
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}

bool QXVCheckForUpdateRequest::isUpdateForced (const juce::String& lastForcedVersion)
{
    // Example: running 1.2.0 with a last forced version of 1.3.0 gives true; an equal or older
    // last forced version gives false.
    return QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, lastForcedVersion, false);
}

std::optional<QXVCheckForUpdateRequest::Reply> QXVCheckForUpdateRequest::parseReply (std::string_view bytes)
{
    const auto read = QXVGuardedJsonReader::parse (bytes.data(), bytes.size(), REPLY_LIMITS);
    const auto& json = read.value;
    // A body the reader refuses, or any top-level value other than an object, gives no reply.
    if (! read.isAccepted() || ! json.is_object())
        return std::nullopt;

    const auto textOf = [&json] (const char* key) -> std::optional<juce::String>
    {
        const auto found = json.find (key);
        if (found == json.end() || ! found->is_string())
            return std::nullopt;
        // An escaped zero character would end the text early: "1.3.0\u0000x" is not "1.3.0".
        const auto& text = found->get_ref<const std::string&>();
        // The raw bytes are searched, since the JSON text may escape a zero character.
        if (text.find ('\0') != std::string::npos)
            return std::nullopt;
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    };
    const auto isPresentButNotText = [&json] (const char* key)
    {
        const auto found = json.find (key);
        // Used only for the download URL and hash, whose bad values refuse the whole reply; a bad
        // last forced version only falls back.
        return found != json.end() && (! found->is_string() || found->get_ref<const std::string&>().find ('\0') != std::string::npos);
    };

    const auto version = textOf ("version");
    const auto changelog = textOf ("changelog");
    if (! version.has_value() || ! changelog.has_value())
        return std::nullopt;
    if (isPresentButNotText ("download_url_linux") || isPresentButNotText ("sha256"))
        return std::nullopt;

    Reply reply;
    reply.version = *version;
    reply.changelog = *changelog;
    reply.lastForcedVersion = textOf ("last_forced_update_version").value_or (QXVVersionHelpers::NO_VERSION);
    reply.downloadURL = textOf ("download_url_linux").value_or (juce::String());
    reply.sha256 = textOf ("sha256").value_or (juce::String());
    return reply;
}

std::optional<QXVCheckForUpdateRequest::Reply> QXVCheckForUpdateRequest::parseAndRecord (QXVProcessorInterface* processorInterface,
                                                                                         const QXVRequestResponse& response)
{
    // A body is parsed only for status 200, so any other status records a failure.
    auto reply = response.code == 200 ? parseReply (response.bytes) : std::nullopt;
    if (auto* requests = processorInterface != nullptr ? processorInterface->getRequestManagerInterface() : nullptr)
        requests->setUpdateCheckFailed (! reply.has_value());
    return reply;
}
