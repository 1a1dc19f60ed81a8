#pragma once

#include "QXVRequestBase.h"

// Fetches a file (the installer of a new version) into a given file; a reply other than 200 is
// tried once more.
class QXVDownloadRequest : public QXVRequestBase
{
public:
    explicit QXVDownloadRequest (QXVProcessorInterface* processorInterface);
    ~QXVDownloadRequest() override = default;

    void initialize (const juce::String& url, const juce::String& name, const juce::File& file);
    bool shouldRetry (const QXVRequestResponse&) override { return true; }
};
