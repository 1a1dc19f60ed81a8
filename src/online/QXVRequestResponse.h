#pragma once

#include <optional>
#include <juce_core/juce_core.h>

class QXVLoggerStream;

// How a request ended.
enum class QXVRequestCompletionStatus : int
{
    Success = 0,
    BadStatus,
    NetworkFailure,
    PermissionsFailure,
    FileFailure,
    EarlyTermination,
    JSONParseFailure,
    Unknown
};

juce::String completionStatusToString (QXVRequestCompletionStatus status);
QXVLoggerStream& operator<< (QXVLoggerStream& stream, QXVRequestCompletionStatus status);

// The outcome of one request. The constructor keeps status and code consistent: only a 200 reply
// is a success, and a reply with any other code is a bad status.
struct QXVRequestResponse
{
    QXVRequestResponse (QXVRequestCompletionStatus status, std::optional<int> code, std::optional<juce::String> body);

    bool isSuccessful() const noexcept { return code.has_value() && *code == 200; }

    QXVRequestCompletionStatus status;
    std::optional<int> code;
    std::optional<juce::String> body;
};
