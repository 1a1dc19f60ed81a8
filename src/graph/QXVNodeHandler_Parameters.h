#pragma once

#include <array>
#include <juce_core/juce_core.h>
#include <map>

class QXVParameter;

// Stand-in: the node's parameter slots.
class QXVNodeHandler_Parameters
{
public:
    using QXVModIdentifierCache = std::map<juce::String, juce::String>;
    static constexpr int NUM_SLOTS = 19;

    void setParameterPointer (int slot, QXVParameter* parameter, QXVModIdentifierCache& cache);
    QXVParameter* getParameterPointer (int slot) const;

private:
    std::array<QXVParameter*, NUM_SLOTS> mParameters {};
};
