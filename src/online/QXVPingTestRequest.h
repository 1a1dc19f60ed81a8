#pragma once

#include "QXVRequestBase.h"

// The health check of the web service.
class QXVPingTestRequest : public QXVRequestBase
{
public:
    explicit QXVPingTestRequest (QXVProcessorInterface* processorInterface) : QXVRequestBase ("Ping Test", processorInterface) {}
    juce::String getEndpoint() const override { return "/api/v1/health"; }
};
