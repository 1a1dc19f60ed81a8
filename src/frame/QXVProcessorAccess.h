#pragma once

class QXVProcessorInterface;

// Mixed into every manager, node, control and job that needs the processor. The pointer is not
// owned: the processor outlives every holder.
class QXVProcessorAccess
{
public:
    explicit QXVProcessorAccess (QXVProcessorInterface* processorInterface) : mProcessorInterface (processorInterface) {}

    QXVProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

protected:
    QXVProcessorInterface* const mProcessorInterface;
};
