/*
 * Only stores the processor pointer, channel counts and factor; no processing is set up here.
 */
#include "QXVProcessorOversampling.h"

QXVProcessorOversampling::QXVProcessorOversampling (QXVProcessorInterface* processorInterface, int numInputChannels, int numOutputChannels, int factor)
    : QXVProcessorAccess (processorInterface), mNumInputChannels (numInputChannels), mNumOutputChannels (numOutputChannels), mFactor (factor)
{
}
