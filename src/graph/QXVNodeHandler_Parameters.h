#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>
#include <vector>

class QXVParameter;
class QXVProcessorNodeBase;

// Links a node's parameter slots to the host parameters that drive them. It keeps the per-slot
// values the parameter manager shows, and it follows the node state: writing a parameter's
// current-mapping property there selects that mapping on the parameter.
//
// Threads: binding and the tree listener run on the message thread; the mapping switch happens
// under the node's callback lock, so a block never sees a half-switched mapping, while the
// notifications of the switch (listeners, host) are sent after the lock is released.
class QXVNodeHandler_Parameters : public juce::ValueTree::Listener
{
public:
    // Cached views of one modulation connection's settings. This program makes none; the type is
    // kept as the seam for modulated parameters.
    struct ParameterToModulatorState
    {
        juce::CachedValue<float> amount;
        juce::CachedValue<bool> bypass;
        juce::CachedValue<bool> bipolar;
        juce::CachedValue<float> remapSkew;
        juce::Identifier amountName, bypassName, bipolarName, remapSkewName, depthRangeName;
        float depthRange = 0.0f;
    };

    QXVNodeHandler_Parameters (QXVProcessorNodeBase& node, int numSlots);
    ~QXVNodeHandler_Parameters() override;

    // Message thread, at set-up: binds a slot and writes the parameter's current mapping into the
    // node state when it has more than one.
    void setParameterPointer (int slot, QXVParameter* parameter);
    QXVParameter* getParameterPointer (int slot) const noexcept;
    int getNumSlots() const noexcept { return (int) mParameters.size(); }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    std::vector<QXVParameter*> mParameters;
    // Read by the message thread for display while the audio thread writes them.
    std::unique_ptr<std::atomic<float>[]> mNormalisedValues;
    std::unique_ptr<std::atomic<float>[]> mModulationOffsets;
    std::vector<std::vector<std::unique_ptr<ParameterToModulatorState>>> mModulatorStates;
    QXVProcessorNodeBase* const mNode;
};
