#include "QXVNodeHandler_Parameters.h"

void QXVNodeHandler_Parameters::setParameterPointer (int slot, QXVParameter* parameter, QXVModIdentifierCache&)
{
    if (juce::isPositiveAndBelow (slot, NUM_SLOTS))
        mParameters[(size_t) slot] = parameter;
}

QXVParameter* QXVNodeHandler_Parameters::getParameterPointer (int slot) const
{
    return juce::isPositiveAndBelow (slot, NUM_SLOTS) ? mParameters[(size_t) slot] : nullptr;
}
