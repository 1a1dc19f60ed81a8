/*
 * Only stores the processor pointer; the player starts inactive.
 */
#include "QXVProcessorTestAudio.h"

QXVProcessorTestAudio::QXVProcessorTestAudio (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
