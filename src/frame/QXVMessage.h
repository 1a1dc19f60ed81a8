#pragma once

#include <juce_core/juce_core.h>

// A bus message: an upper-case identifier and four payload values.
struct QXVMessage
{
    juce::String identifier;
    juce::var payload1, payload2, payload3, payload4;
};
