#pragma once

#include "QXVRequestBase.h"

// The health check sent once at start-up, so the request manager learns early whether the web
// service can be reached. A lost connection found here is announced but raises no notification.
class QXVPingTestRequest : public QXVRequestBase
{
public:
    explicit QXVPingTestRequest (QXVProcessorInterface* processorInterface);
    ~QXVPingTestRequest() override = default;

    static const juce::String ENDPOINT_PATH;
};
