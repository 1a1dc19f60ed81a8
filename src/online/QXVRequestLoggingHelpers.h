#pragma once

#include "QXVRequestResponse.h"

class QXVRequestBase;

// The texts the request layer writes to the log.
class QXVRequestLoggingHelpers
{
public:
    // "[" + name padded with "-" to 22 characters + the first 8 characters of the id + "] ".
    static juce::String getLogLinePreamble (const juce::String& requestID, const juce::String& name);

    // A copy of the query parameters with the values of secret-looking keys replaced by "[FILTERED]".
    static juce::StringPairArray maskParameters (const juce::StringPairArray& parameters);
    static bool isSecretLookingKey (const juce::String& key);

    // The framed block that shows everything needed to repeat a failed request.
    static juce::String getFailureBlock (const QXVRequestBase& request, const QXVRequestResponse& response);

    // The one-line form of a failure.
    static juce::String getFailureLine (const QXVRequestBase& request, const QXVRequestResponse& response);

    static constexpr int PREAMBLE_NAME_LENGTH = 22;
    static constexpr int PREAMBLE_ID_LENGTH = 8;
};
