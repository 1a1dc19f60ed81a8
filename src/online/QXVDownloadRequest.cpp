/*
 * Prepares a request that fetches a URL into a file, leaving do-nothing callbacks in place for the
 * caller to replace.
 */
#include "QXVDownloadRequest.h"

QXVDownloadRequest::QXVDownloadRequest (QXVProcessorInterface* processorInterface) : QXVRequestBase ("Download Request", processorInterface) {}

void QXVDownloadRequest::initialize (const juce::String& url, const juce::String& name, const juce::File& file)
{
    mRequestKind = QXVRequestKind::Download;
    mURL = url;
    mDownloadName = name;
    mDownloadFile = file;
    // Empty callbacks keep both paths callable even when the caller sets neither; the update job
    // replaces only the success one.
    mSuccessCallback = [] (const QXVRequestResponse&) {};
    mFailureCallback = [] (const QXVRequestResponse&) {};
}
