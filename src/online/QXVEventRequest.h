#pragma once

#include "QXVRequestBase.h"

#include <nlohmann/json.hpp>
#include <string_view>

// One usage event, posted as {"event_name": ..., "event_json": ...} to the events endpoint. Silent,
// and its outcome never touches the connection state; success and failure are only logged.
class QXVEventRequest : public QXVRequestBase
{
public:
    QXVEventRequest (QXVProcessorInterface* processorInterface, std::string_view eventName, const nlohmann::json& payload);
    ~QXVEventRequest() override = default;

    bool isSilent() const override { return true; }

    // Compact JSON text; invalid UTF-8 in a string is replaced rather than thrown on.
    static std::string toText (const nlohmann::json& value, int indent = -1);
};
