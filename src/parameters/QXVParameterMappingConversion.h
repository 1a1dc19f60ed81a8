#pragma once

#include <juce_core/juce_core.h>
#include <optional>

class QXVParameter;

// Carries a parameter's value across when it switches between time-like mappings (hertz, seconds,
// notes, tempo divisions), and remembers the mapping and mapped value it saw last.
class QXVParameterMappingConversion
{
public:
    explicit QXVParameterMappingConversion (QXVParameter& parameter) : mParameter (parameter) {}

    // True for the mapping kinds that conversions understand (exact, case-sensitive names).
    static bool isMappingSupported (const juce::Identifier& mappingName);

    // The value under the new mapping for a value under the previous one, at the given tempo;
    // nothing when the pair has no conversion.
    static std::optional<double> convertValue (double value, const juce::Identifier& previousMapping,
                                               const juce::Identifier& newMapping, double bpm);

    // Called after the parameter selected another mapping while conversion is active. Converts the
    // recorded value when both mappings allow it, else keeps the normalised value.
    void applyMappingSwitch (double bpm);

    void record (const juce::Identifier& mapping, float mappedValue);
    void recordMapping (const juce::Identifier& mapping) { mMapping = mapping; }

    const juce::Identifier& getRecordedMapping() const noexcept { return mMapping; }
    float getRecordedValue() const noexcept { return mValue; }

private:
    QXVParameter& mParameter;
    juce::Identifier mMapping;
    float mValue = 0.0f;
};
