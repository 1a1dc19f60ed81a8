/*
 * Builds the text that request logging uses: a short tag naming a request, a one-line failure
 * summary, and a multi-line failure block. The block writes the extra headers and the query
 * parameters as indented JSON, with the values of secret-looking parameter keys replaced before
 * they are written.
 */
#include "QXVRequestLoggingHelpers.h"

#include "QXVRequestBase.h"

#include <nlohmann/json.hpp>

juce::String QXVRequestLoggingHelpers::getLogLinePreamble (const juce::String& requestID, const juce::String& name)
{
    // paddedRight only lengthens a name to PREAMBLE_NAME_LENGTH, so a longer name is kept whole
    // and pushes the ID part to the right.
    return "[" + name.paddedRight ('-', PREAMBLE_NAME_LENGTH) + requestID.substring (0, PREAMBLE_ID_LENGTH) + "] ";
}

bool QXVRequestLoggingHelpers::isSecretLookingKey (const juce::String& key)
{
    // Matching is by substring with case ignored, so "AuthToken" and "api_key" are masked, and so
    // is any other key that merely contains one of these fragments.
    static const juce::StringArray fragments { "password", "passw", "secret", "token", "_key", "crypt", "salt", "certificate", "otp", "ssn" };
    for (const auto& fragment : fragments)
        if (key.containsIgnoreCase (fragment))
            return true;
    return false;
}

juce::StringPairArray QXVRequestLoggingHelpers::maskParameters (const juce::StringPairArray& parameters)
{
    auto masked = parameters;
    // Keys come from the untouched original while values are set on the copy, so the keys and
    // their order stay as they were.
    for (const auto& key : parameters.getAllKeys())
        if (isSecretLookingKey (key))
            masked.set (key, "[FILTERED]");
    return masked;
}

juce::String QXVRequestLoggingHelpers::getFailureLine (const QXVRequestBase& request, const QXVRequestResponse& response)
{
    auto text = request.getLogLinePreamble() + "request failed. status=" + completionStatusToString (response.status);
    if (response.code.has_value())
        text << " code=" << *response.code;
    return text;
}

juce::String QXVRequestLoggingHelpers::getFailureBlock (const QXVRequestBase& request, const QXVRequestResponse& response)
{
    const auto toUTF8 = [] (const juce::String& text) { return text.toStdString(); };

    juce::String block;
    block << "=============================================================\n";
    block << "==================  BEGIN REQUEST FAILURE  ==================\n";
    block << "RID: " << request.mRequestID << "\nName: " << request.mName << "\n";
    block << "Status: \"" << completionStatusToString (response.status) << "\"";
    if (response.code.has_value())
        block << " Code: " << *response.code;
    block << "\n";
    block << "Endpoint: " << request.mURL << "\n";

    if (! request.mHeaders.isEmpty())
    {
        auto headers = nlohmann::json::array();
        for (const auto& line : request.mHeaders)
            headers.push_back (toUTF8 (line));
        // With the replace handler, invalid UTF-8 in a line becomes a replacement character
        // instead of making dump throw.
        block << "Extra Headers: " << juce::String::fromUTF8 (headers.dump (2, ' ', false, nlohmann::json::error_handler_t::replace).c_str()) << "\n";
    }

    const auto masked = maskParameters (request.mParameters);
    auto parameters = nlohmann::json::object();
    for (const auto& key : masked.getAllKeys())
        parameters[toUTF8 (key)] = toUTF8 (masked[key]);
    const auto dumped = juce::String::fromUTF8 (parameters.dump (2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    // dump escapes line breaks inside values as "\n"; turning them back makes multi-line values
    // readable in the log.
    block << "Query Parameters:\n" << dumped.replace ("\\n", "\n") << "\n";

    if (request.mPostData.isNotEmpty())
        block << "Post Body Data:\n" << request.mPostData << "\n";

    block << "Response Text: " << (response.body.has_value() ? *response.body : juce::String ("No response text.")) << "\n";
    block << "==================   END REQUEST FAILURE   ==================\n";
    block << "=============================================================\n";
    return block;
}
