#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QXVParameter;

class QXVParameterManagerInterface
{
public:
    virtual ~QXVParameterManagerInterface() = default;

    virtual QXVParameter* getParameterForID (int index) = 0;
    virtual QXVParameter* getParameterForID (const juce::String& identifier) = 0;
    virtual juce::ValueTree getParameterValueTree() = 0;
    virtual void setParameterValueTree (const juce::ValueTree& tree, bool ignoreLocks) = 0;
};
