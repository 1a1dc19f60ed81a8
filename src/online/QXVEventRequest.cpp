/*
 * Builds a fire-and-forget usage event as a JSON POST whose outcome is only written to the log.
 * The request marks itself as not reporting connection state and as finishing after a stop.
 */
#include "QXVEventRequest.h"

#include "QXVRequestLoggingHelpers.h"
#include "QXVWebServiceEndpoints.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"

QXVEventRequest::QXVEventRequest (QXVProcessorInterface* processorInterface, std::string_view eventName, const nlohmann::json& payload)
    : QXVRequestBase ("Event Request", processorInterface, QXVThreadPoolType::BackgroundDownload)
{
    // The endpoint is derived from the processor's API base, so each instance posts to the base it
    // was configured with.
    mURL = QXVWebServiceEndpoints::getApiBase (processorInterface) + "/api/v2/events";
    mIsPost = true;
    mContentType = "application/json";
    // The event name and payload are wrapped in one object and serialised compactly. Invalid UTF-8
    // is replaced instead of throwing inside the constructor.
    mPostData = juce::String::fromUTF8 (toText ({ { "event_name", std::string (eventName) }, { "event_json", payload } }).c_str());
    mRequestKind = QXVRequestKind::String;
    mReportsConnectionStatus = false;
    mFinishesAfterStop = true;

    // Name and payload are captured as copies, so the log line can still print them after the
    // caller's objects are gone. The payload is dumped with an indent of 4 for readability.
    const auto logOutcome = [this, name = std::string (eventName), body = payload] (bool success)
    {
        auto stream = getProcessorInterface()->getLogStream();
        stream << (success ? logDebug : logError) << getLogLinePreamble() << (success ? "event post success: name=" : "event post failure: name=")
               << juce::String::fromUTF8 (name.c_str()) << " body=" << juce::String::fromUTF8 (toText (body, 4).c_str());
    };
    mSuccessCallback = [logOutcome] (const QXVRequestResponse&) { logOutcome (true); };
    mFailureCallback = [logOutcome] (const QXVRequestResponse&) { logOutcome (false); };
}

std::string QXVEventRequest::toText (const nlohmann::json& value, int indent)
{
    // Arguments in order: indent (-1 means one line), space as the indent character, no ASCII
    // escaping of non-ASCII text, and replacement of bad UTF-8.
    return value.dump (indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
