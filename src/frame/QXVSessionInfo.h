#pragma once

#include "QXVProcessorAccess.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

// Stand-in: per-instance session settings kept in the state chunk. The audio thread reads the
// tempo scalar through an atomic kept in step by a tree listener.
class QXVSessionInfo : public QXVProcessorAccess,
                       private juce::ValueTree::Listener
{
public:
    explicit QXVSessionInfo (QXVProcessorInterface* processorInterface);
    ~QXVSessionInfo() override;

    void _setDefaultValues();
    bool isParameterLocked (const juce::String& parameterId) const;
    juce::ValueTree& getValueTree() noexcept { return mTree; }
    float getGlobalBPMScalar() const noexcept { return mGlobalBPMScalar.load (std::memory_order_relaxed); }

    static inline const juce::Identifier mSessionInfoChunkName { "SessionInfo" };

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ValueTree mTree { mSessionInfoChunkName };
    std::atomic<float> mGlobalBPMScalar { 1.0f };
};
