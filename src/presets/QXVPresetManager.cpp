#include "QXVPresetManager.h"

QXVPresetManager::QXVPresetManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
