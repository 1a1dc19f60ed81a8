/*
 * A string GET of the health path under the API base, whose callbacks do nothing.
 */
#include "QXVPingTestRequest.h"

#include "QXVWebServiceEndpoints.h"

const juce::String QXVPingTestRequest::ENDPOINT_PATH = "/api/v1/health";

QXVPingTestRequest::QXVPingTestRequest (QXVProcessorInterface* processorInterface) : QXVRequestBase ("Ping Test", processorInterface)
{
    mRequestKind = QXVRequestKind::String;
    mURL = QXVWebServiceEndpoints::getApiBase (processorInterface) + ENDPOINT_PATH;
    // Both callbacks are set, even though empty, because the base dispatches callbacks only when
    // both exist.
    mSuccessCallback = [] (const QXVRequestResponse&) {};
    mFailureCallback = [] (const QXVRequestResponse&) {};
    mSuppressesConnectionIssues = true;
}
