/*
 * Resolves a node name to its graph number through NodeStringToIDMap.
 */
#include "QXVOrbitoneNodeDefines.h"

int QXVNodeDefines::getNodeID (const juce::String& nodeName)
{
    const auto found = NodeStringToIDMap.find (nodeName);
    return found != NodeStringToIDMap.end() ? found->second : -1;
}
