#pragma once

#include "frame/QXVMessageManager.h"
#include "support/NullProcessorInterface.h"

#include <memory>

// A processor interface that offers only a message bus, whose lifetime the test controls.
class MessageTestProcessor : public NullProcessorInterface
{
public:
    std::unique_ptr<QXVMessageManager> bus = std::make_unique<QXVMessageManager> (this);

    QXVMessageManagerInterface* getMessageManagerInterface() override { return bus.get(); }
};
