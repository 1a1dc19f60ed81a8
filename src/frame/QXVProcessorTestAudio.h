#pragma once

#include "QXVProcessorAccess.h"

// The developer test-sample player. Inert unless the processor runs as a stand-alone application.
class QXVProcessorTestAudio : public QXVProcessorAccess
{
public:
    explicit QXVProcessorTestAudio (QXVProcessorInterface* processorInterface);
    bool isActive() const noexcept { return mActive; }

private:
    bool mActive = false;
};
