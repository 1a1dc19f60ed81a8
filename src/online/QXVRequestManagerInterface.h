#pragma once

#include <memory>

class QXVRequestBase;

class QXVRequestManagerInterface
{
public:
    virtual ~QXVRequestManagerInterface() = default;
    virtual std::shared_ptr<QXVRequestBase> processRequest (std::shared_ptr<QXVRequestBase> request) = 0;
    virtual int getNumQueuedRequests() = 0;
};
