#pragma once

#include "frame/QXVMessageListener.h"

// Stand-in: the modulation model. Listens for finished preset loads.
class QXVModulationManager : public QXVMessageListener
{
public:
    explicit QXVModulationManager (QXVProcessorInterface* processorInterface);
    ~QXVModulationManager() override = default;
};
