#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class QXVParameter;

// The graph's nodes as the parameter manager sees them. The graph stands on the parameters (its
// nodes pull their values), so the manager reaches the nodes only through this: the graph manager
// answers it, and the processor hands it to the manager. Message thread.
class QXVParameterNodeLookup
{
public:
    virtual ~QXVParameterNodeLookup() = default;

    // The node's own state tree; null when no node has the id.
    virtual juce::ValueTree* findNodeState (int nodeID) = 0;
    // The parameters bound to the node's slots, in slot order (null for an unbound slot); null when
    // no node has the id.
    virtual const std::vector<QXVParameter*>* findNodeParameters (int nodeID) = 0;
    // The modulation the node currently adds to the slot's value; 0 when there is no such node or slot.
    virtual float getNodeModulationOffset (int nodeID, int slot) = 0;
};
