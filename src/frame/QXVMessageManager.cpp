/*
 * Passes the processor interface on to QXVProcessorAccess.
 */
#include "QXVMessageManager.h"

QXVMessageManager::QXVMessageManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
