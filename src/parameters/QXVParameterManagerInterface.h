/*
 * Abstract access to the plug-in's parameters: look one up by index or identifier string, read its
 * live plain or mapped value, and read or replace the whole "Parameters" state tree or the
 * sub-preset tree of one node.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QXVParameter;

// The registry of the 19 parameters and the "Parameters" tree of states and presets.
class QXVParameterManagerInterface
{
public:
    virtual ~QXVParameterManagerInterface() = default;

    virtual QXVParameter* getParameterForID (int index) = 0;
    virtual float getLiveParameterValue (int index) = 0;
    virtual float getLiveParameterMappedValue (int index) = 0;
    virtual QXVParameter* getParameterForIdString (const juce::String& identifier) = 0;
    virtual juce::ValueTree getParameterValueTree() = 0;
    virtual juce::ValueTree getParameterSubPresetValueTree (int nodeID) = 0;
    // isRestoringState tells the implementation whether the tree comes from restored plug-in state
    // rather than another source.
    virtual void setParameterValueTree (juce::ValueTree tree, bool isRestoringState) = 0;
    virtual void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) = 0;
    virtual juce::ValueTree& getNodeValueTree (int nodeID) = 0;
};
