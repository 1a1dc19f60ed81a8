#pragma once

#include "QXVProcessorAccess.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// Stand-in: per-instance processing settings ("Global_Properties").
class QXVProcessorSettings : public QXVProcessorAccess
{
public:
    explicit QXVProcessorSettings (QXVProcessorInterface* processorInterface);

    juce::ValueTree& getValueTree() noexcept { return mTree; }
    int getOversamplingFactor() const { return mTree.getProperty ("OversamplingFactor", 0); }
    int getInternalBlockSizeIndex() const { return mTree.getProperty ("InternalBlockSize", 5); }

    std::atomic<bool> mPrepareToPlayPending { false };
    std::atomic<bool> mInternalBlockSizeChanged { false };

private:
    juce::ValueTree mTree { "Global_Properties" };
};
