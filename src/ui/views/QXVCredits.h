#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace QXVCredits
{
// Contributors in groups, in display order: a heading per group followed by its names.
struct CreditsList
{
    struct Group
    {
        juce::String heading;
        juce::StringArray names;
    };

    std::vector<Group> groups;
};
} // namespace QXVCredits
