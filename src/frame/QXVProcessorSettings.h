#pragma once

#include "QXVProcessorAccess.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// Per-instance processing settings that travel with the plug-in state and full presets, as the
// "Global_Properties" section: the processor-level oversampling order and the internal block size
// index. They are changed on the message thread while the output is faded out; the audio thread
// reads the mirrored values and consumes the change flags at the start of its next block.
class QXVProcessorSettings : public QXVProcessorAccess,
                             private juce::ValueTree::Listener
{
public:
    explicit QXVProcessorSettings (QXVProcessorInterface* processorInterface);
    ~QXVProcessorSettings() override;

    // Applies a loaded "Global_Properties" section: the oversampling order is clamped into 0..2; a
    // block size index outside the table leaves the current one. An absent value means its default.
    // Only a changed value is written.
    void applySettingsSection (const juce::ValueTree& section);

    // Audio-thread safe reads of the current values. Every change of the tree, whoever makes it,
    // updates them and raises the flag the block callback consumes.
    int getOversamplingOrder() const noexcept { return mOversamplingOrder.load (std::memory_order_relaxed); }
    int getInternalBlockSizeIndex() const noexcept { return mInternalBlockSizeIndex.load (std::memory_order_relaxed); }

    juce::ValueTree& getValueTree() noexcept { return mSettingsTree; }

    // Describes the host application for the usage events.
    juce::String getHostTypeString() const;
    static juce::String describeUnknownHost (const juce::File& hostApplication);

    static inline const juce::Identifier OVERSAMPLE_FACTOR_PROPERTY { "OversamplingFactor" };
    static inline const juce::Identifier INTERNAL_BLOCK_SIZE { "InternalBlockSize" };
    static constexpr int DEFAULT_OVERSAMPLE_FACTOR = 0;
    static constexpr int MAX_OVERSAMPLE_FACTOR = 2;
    static constexpr int DEFAULT_INTERNAL_BLOCK_SIZE = 5;
    // Entries of the internal block-size table of the block callback (8 to 256 samples).
    static constexpr int NUM_INTERNAL_BLOCK_SIZES = 6;

    juce::ValueTree mSettingsTree { "Global_Properties" };
    std::atomic<bool> mPrepareToPlayPending { false };
    std::atomic<bool> mInternalBlockSizeChanged { false };
    // The session tempo scalar the block callback saw last; -1 makes the first block resynchronise.
    float mCachedBPMScalar = -1.0f;

private:
    std::atomic<int> mOversamplingOrder { DEFAULT_OVERSAMPLE_FACTOR };
    std::atomic<int> mInternalBlockSizeIndex { DEFAULT_INTERNAL_BLOCK_SIZE };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;

    JUCE_DECLARE_NON_COPYABLE (QXVProcessorSettings)
};
