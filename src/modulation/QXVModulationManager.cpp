#include "QXVModulationManager.h"

QXVModulationManager::QXVModulationManager (QXVProcessorInterface* processorInterface) : QXVMessageListener (processorInterface) {}
