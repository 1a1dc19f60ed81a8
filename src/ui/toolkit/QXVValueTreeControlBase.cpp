/*
 * Binds a control to one property of a tree chosen by node id and keeps the control in step with
 * it. _getTreeForNode maps the two fixed ids to the session and machine-wide trees, and any other
 * id to a graph node's tree; _getBoundTree uses the first bound id. Reads and writes go through
 * the bound tree. Property changes reach updateFromValueTree directly on the message thread, or
 * from other threads through a posted call guarded by a shared alive flag.
 */
#include "QXVValueTreeControlBase.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <juce_events/juce_events.h>

QXVValueTreeControlBase::QXVValueTreeControlBase (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface), mAlive (std::make_shared<std::atomic<bool>> (true))
{
}

QXVValueTreeControlBase::~QXVValueTreeControlBase()
{
    for (auto nodeID : mNodeIDs)
        _getTreeForNode (nodeID).removeListener (this);
    mAlive->store (false);
}

juce::ValueTree& QXVValueTreeControlBase::_getTreeForNode (int nodeID)
{
    // Reset on each call, so the fallback is invalid again even if a caller assigned to it through
    // a reference returned earlier.
    mInvalidTree = {};
    if (mProcessorInterface == nullptr)
        return mInvalidTree;

    if (nodeID == mSessionNodeID)
    {
        auto* session = mProcessorInterface->getSessionInfo();
        return session != nullptr ? session->mSessionTree : mInvalidTree;
    }
    if (nodeID == mGlobalNodeID)
    {
        auto* global = mProcessorInterface->getGlobalInfo();
        return global != nullptr ? global->getGlobalValueTree() : mInvalidTree;
    }

    // Only an existing node has a state tree.
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* parameters = mProcessorInterface->getParameterManagerInterface();
    if (graph == nullptr || parameters == nullptr || graph->getNodeProcessor (nodeID) == nullptr)
        return mInvalidTree;
    return parameters->getNodeValueTree (nodeID);
}

juce::ValueTree& QXVValueTreeControlBase::_getBoundTree()
{
    // With no id bound, 0 is looked up as an ordinary node id.
    return _getTreeForNode (mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst());
}

void QXVValueTreeControlBase::setNodePropertyID (int nodeID, const juce::Identifier& propertyID)
{
    mNodeIDs.add (nodeID);
    mPropertyID = propertyID;

    auto& tree = _getBoundTree();
    if (tree.isValid())
        tree.addListener (this);

    // Shows the current value at once instead of waiting for the first change.
    updateFromValueTree (mPropertyID);
}

void QXVValueTreeControlBase::disconnectFromNodes()
{
    for (auto nodeID : mNodeIDs)
        _getTreeForNode (nodeID).removeListener (this);
    mNodeIDs.clear();
    mPropertyID = {};
}

juce::var QXVValueTreeControlBase::getCurrentPropertyValue()
{
    return _getBoundTree().getProperty (mPropertyID, juce::var (0));
}

void QXVValueTreeControlBase::setCurrentPropertyValue (juce::var newValue)
{
    // When the control asks for it, the write sits between a fade-out and a fade-in.
    if (mFadeOnPropertyChange && mProcessorInterface != nullptr)
        mProcessorInterface->waitForFadeout();

    auto& tree = _getBoundTree();
    if (tree.isValid() && mPropertyID.isValid())
        tree.setProperty (mPropertyID, newValue, nullptr);

    if (mFadeOnPropertyChange && mProcessorInterface != nullptr)
        mProcessorInterface->fadeIn();
}

void QXVValueTreeControlBase::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // An unset property id lets every property change through.
    if (mPropertyID.isValid() && property != mPropertyID)
        return;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
    {
        updateFromValueTree (property);
        return;
    }

    // The flag is captured by value, so it outlives this control and tells the posted call whether
    // the control still exists.
    juce::MessageManager::callAsync ([this, alive = mAlive, property]
                                     {
                                         if (alive->load())
                                             updateFromValueTree (property);
                                     });
}
