#pragma once

#include <juce_core/juce_core.h>

// The product's name and version texts.
namespace QXVVersion
{
inline const juce::String PRODUCT_NAME = "Orbitone";
inline const juce::String VERSION = "1.2.0";
inline const juce::String REVISION_NUMBER = "13";
// Kept for callers that still use the short name.
inline const juce::String REVISION = REVISION_NUMBER;

// The version with its build revision, as the log header shows it: "1.2.0r13".
inline juce::String getVersionWithRevision() { return VERSION + "r" + REVISION_NUMBER; }
} // namespace QXVVersion
