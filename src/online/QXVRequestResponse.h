#pragma once

#include <optional>
#include <string>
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
    QXVRequestResponse (QXVRequestCompletionStatus status, std::optional<int> code, std::optional<juce::String> body,
                        std::string bytes = {});

    bool isSuccessful() const noexcept { return code.has_value() && *code == 200; }

    QXVRequestCompletionStatus status;
    std::optional<int> code;
    // The reply's body as text, for the log: bytes that are not UTF-8 come out mended.
    std::optional<juce::String> body;
    // The same body exactly as it arrived. Whatever reads the reply's content reads these, through
    // its gate, never the text above.
    std::string bytes;
};
