/*
 * Holds the oversampling configuration. getFactor returns the factor as constructed, and
 * getLatencySamples always reports zero, so oversampling adds no reported latency.
 */
#pragma once

#include "QXVProcessorAccess.h"

// Processor-level oversampling. Factor 1 (order 0) only passes audio through.
class QXVProcessorOversampling : public QXVProcessorAccess
{
public:
    QXVProcessorOversampling (QXVProcessorInterface* processorInterface, int numInputChannels, int numOutputChannels, int factor);

    int getFactor() const noexcept { return mFactor; }
    int getLatencySamples() const noexcept { return 0; }

private:
    int mNumInputChannels, mNumOutputChannels, mFactor;
};
