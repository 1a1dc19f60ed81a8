#pragma once

#include "frame/QXVProcessorAccess.h"

// The preset packs as the random-preset control reaches them: it has no operations of its own and
// serves only as that control's door to the processor.
class QXVPresetPacks : public QXVProcessorAccess
{
public:
    explicit QXVPresetPacks (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
};
