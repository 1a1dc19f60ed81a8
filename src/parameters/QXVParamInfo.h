#pragma once

#include <array>
#include <functional>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <vector>

// One value mapping of a parameter: its range, default, the conversion between the host's 0..1
// and the mapped value, and its text conversions. A plain value: copying clones every function.
struct Mapping
{
    juce::Identifier mappingID;
    float start = 0.0f;
    float end = 1.0f;
    float interval = 0.0f;
    // For a mapping on the logarithmic frequency curve this holds the curve's exponent instead.
    float skew = 1.0f;
    float defaultValue = 0.0f;
    juce::NormalisableRange<double> range;
    std::function<juce::String (float value, bool withUnit)> valueToText;
    std::function<juce::String (float value)> unitName;
    std::function<float (const juce::String& text)> textToValue;
};

// A parameter's definition: names and identifiers, its place in the graph, how modulation settings
// are named in the node state, and the mappings it can switch between. Built on demand by
// QXVParameters and moved into the parameter that owns it; never modified afterwards.
struct QXVParamInfo
{
    using Mapping = ::Mapping;

    enum ModulatorPropertyType
    {
        ModAmount = 0,
        ModBypass = 1,
        ModBiPolar = 2,
        ModRemapSkew = 3,
        DepthModRange = 4,
        NumModulatorPropertyTypes = 5
    };

    using ModPropertyNames = std::array<juce::String, NumModulatorPropertyTypes>;

    juce::String label;
    juce::String name;
    juce::String parameterID;
    int nodeID = 0;
    int nodeParameterIndex = 0;
    juce::String nodeParameterName;
    int versionHint = 0;
    bool isModulatable = false;
    int modulationChannelOffset = -1;
    ModPropertyNames modPropertyPrefixes;
    int defaultMappingIndex = 0;
    bool hasMultipleMappings = false;
    juce::Identifier currentMappingPropertyID;
    juce::Array<Mapping> mappings;
    std::vector<ModPropertyNames> customModIdentifiers;

    // Node-state property naming one setting of the modulation from a modulator to this parameter.
    // A non-empty custom name for the modulator wins; otherwise the type's prefix plus the index.
    juce::Identifier getModIdentifier (ModulatorPropertyType type, int modulatorIndex) const
    {
        if ((size_t) (unsigned int) modulatorIndex < customModIdentifiers.size())
        {
            const auto& custom = customModIdentifiers[(size_t) modulatorIndex][(size_t) type];
            if (custom.isNotEmpty())
                return custom;
        }
        return modPropertyPrefixes[(size_t) type] + juce::String (modulatorIndex);
    }
};
