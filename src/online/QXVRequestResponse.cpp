/*
 * Names completion statuses for the log and builds responses whose status and code agree, so
 * success can be tested by the code alone.
 */
#include "QXVRequestResponse.h"

#include "frame/QXVLoggerStream.h"

juce::String completionStatusToString (QXVRequestCompletionStatus status)
{
    switch (status)
    {
        case QXVRequestCompletionStatus::Success: return "Success";
        case QXVRequestCompletionStatus::BadStatus: return "BadStatus";
        case QXVRequestCompletionStatus::NetworkFailure: return "NetworkFailure";
        case QXVRequestCompletionStatus::PermissionsFailure: return "PermissionsFailure";
        case QXVRequestCompletionStatus::FileFailure: return "FileFailure";
        case QXVRequestCompletionStatus::EarlyTermination: return "EarlyTermination";
        case QXVRequestCompletionStatus::JSONParseFailure: return "JSONParseFailure";
        case QXVRequestCompletionStatus::Unknown: return "Unknown";
    }
    // Reached only for a value outside the named cases, such as a cast integer.
    return "UNKNOWN REASON";
}

QXVLoggerStream& operator<< (QXVLoggerStream& stream, QXVRequestCompletionStatus status)
{
    return stream << completionStatusToString (status);
}

QXVRequestResponse::QXVRequestResponse (QXVRequestCompletionStatus statusToUse, std::optional<int> codeToUse,
                                        std::optional<juce::String> bodyToUse, std::string bytesToUse)
    : status (statusToUse), code (codeToUse), body (std::move (bodyToUse)), bytes (std::move (bytesToUse))
{
    // Three repairs, checked in order. Success always gets code 200, a failure status carrying 200
    // loses its code, and any other code forces BadStatus. For example, (NetworkFailure, 500)
    // becomes (BadStatus, 500), (FileFailure, 200) becomes (FileFailure, no code), and a failure
    // with no code is kept as given.
    const bool codeIs200 = code.has_value() && *code == 200;

    if (status == QXVRequestCompletionStatus::Success && ! codeIs200)
        code = 200;
    else if (status != QXVRequestCompletionStatus::Success && codeIs200)
        code.reset();
    else if (code.has_value() && ! codeIs200 && status != QXVRequestCompletionStatus::BadStatus)
        status = QXVRequestCompletionStatus::BadStatus;
}
