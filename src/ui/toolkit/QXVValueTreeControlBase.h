#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

// Binds a widget to one property of a state tree: the session tree, the machine-wide settings
// tree or a graph node's state tree, named by a node id. Reads and writes that property and hands
// its changes to the widget on the message thread.
class QXVValueTreeControlBase : public juce::ValueTree::Listener,
                                public QXVProcessorAccess
{
public:
    explicit QXVValueTreeControlBase (QXVProcessorInterface* processorInterface);
    ~QXVValueTreeControlBase() override;

    // The first id bound since the last disconnectFromNodes decides the tree; a later call only
    // replaces the property. An id that names no node gives an invalid tree: reads give 0,
    // writes and notifications do nothing.
    void setNodePropertyID (int nodeID, const juce::Identifier& propertyID);
    void disconnectFromNodes();

    // The property's value; a missing property reads as the integer 0.
    juce::var getCurrentPropertyValue();
    // Writes without undo; listeners of the tree (this control included) hear of a changed value.
    void setCurrentPropertyValue (juce::var newValue);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    virtual void updateFromValueTree (const juce::Identifier& property) = 0;

    juce::Array<int> mNodeIDs;
    juce::Identifier mPropertyID;
    const int mSessionNodeID = 101010101;
    const int mGlobalNodeID = 2130440;
    bool mFadeOnPropertyChange = false;
    bool mShowLockMenu = false;

protected:
    // The tree that reads and writes go to (invalid while unbound or when the node is missing).
    juce::ValueTree& _getBoundTree();

private:
    juce::ValueTree& _getTreeForNode (int nodeID);

    // Cleared by the destructor; calls posted from other threads check it on the message thread,
    // where the destructor also runs, so a destroyed control is never called.
    std::shared_ptr<std::atomic<bool>> mAlive;
    juce::ValueTree mInvalidTree;

    JUCE_DECLARE_NON_COPYABLE (QXVValueTreeControlBase)
};
