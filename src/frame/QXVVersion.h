#pragma once

#include <juce_core/juce_core.h>

namespace QXVVersion
{
inline const juce::String VERSION = "1.2.0";
inline const juce::String REVISION = "13";
} // namespace QXVVersion
