#pragma once

#include "QXVProcessorAccess.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// Stand-in: per-instance processing settings ("Global_Properties"). The audio thread reads the
// two settings through atomics that a tree listener keeps in step on the message thread.
class QXVProcessorSettings : public QXVProcessorAccess,
                             private juce::ValueTree::Listener
{
public:
    explicit QXVProcessorSettings (QXVProcessorInterface* processorInterface);
    ~QXVProcessorSettings() override;

    juce::ValueTree& getValueTree() noexcept { return mTree; }
    int getOversamplingOrder() const noexcept { return mOversamplingOrder.load (std::memory_order_relaxed); }
    int getInternalBlockSizeIndex() const noexcept { return mInternalBlockSizeIndex.load (std::memory_order_relaxed); }

    std::atomic<bool> mPrepareToPlayPending { false };
    std::atomic<bool> mInternalBlockSizeChanged { false };
    // Owned by the audio thread: the tempo scalar it last passed on to the nodes.
    float mCachedBPMScalar = -1.0f;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree mTree { "Global_Properties" };
    std::atomic<int> mOversamplingOrder { 0 };
    std::atomic<int> mInternalBlockSizeIndex { 5 };
};
