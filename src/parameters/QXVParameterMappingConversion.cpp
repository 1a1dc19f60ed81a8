/*
 * Keeps a parameter's meaning when it switches between time-like mappings, so a rate set in hertz
 * carries over as seconds, a tempo division or a MIDI note. applyMappingSwitch takes the
 * parameter's mapped value, which is still in the old mapping's terms, and converts it from the
 * recorded mapping with convertValue. It snaps the result into the new range and writes it back,
 * then records the new pair. record or recordMapping must have run once, or no conversion happens.
 */
#include "QXVParameterMappingConversion.h"
#include "QXVMappingHelpers.h"
#include "QXVParameter.h"

#include <cmath>

bool QXVParameterMappingConversion::isMappingSupported (const juce::Identifier& mappingName)
{
    using namespace TimeMappingIDs;
    // Built once on first call and scanned linearly; the 13 names must match exactly, since
    // juce::Identifier compares case-sensitively.
    static const juce::Identifier supported[] = { Hz,
                                                  Time,
                                                  SyncRate,
                                                  SyncRateWhole,
                                                  SyncRateDotted,
                                                  SyncRateTriplet,
                                                  SyncRateInverted,
                                                  SyncRateZeroStart,
                                                  NoteNameToMidiNote,
                                                  juce::Identifier ("SyncRateZeroStartFree"),
                                                  SyncRateWholeInverted,
                                                  SyncRateDottedInverted,
                                                  SyncRateTripletInverted };
    for (const auto& name : supported)
        if (name == mappingName)
            return true;
    return false;
}

std::optional<double> QXVParameterMappingConversion::convertValue (double value, const juce::Identifier& previous,
                                                                   const juce::Identifier& next, double bpm)
{
    using namespace TimeMappingIDs;

    // Time and Hz act as hubs: converting into either of them is direct, and every other target is
    // reached from one of them.
    if (next == Time)
        return QXVMappingHelpers::time_mapping_to_seconds (value, previous, bpm);

    if (previous == Time)
    {
        // Seconds are a period, so 1/value is the frequency: a period of 1/220 s gives
        // 12·log2(0.5) + 69 = 57.
        if (next == NoteNameToMidiNote)
            return 12.0 * std::log2 ((1.0 / value) / 440.0) + 69.0;
        return QXVMappingHelpers::get_closest_time_division_index_for_mapping_type ((float) value, next, (float) bpm);
    }

    // Hertz is the reciprocal of seconds: a quarter note of 0.25 s gives 4 Hz.
    if (next == Hz)
        return 1.0 / QXVMappingHelpers::time_mapping_to_seconds (value, previous, bpm);

    if (previous == Hz)
    {
        // Standard MIDI pitch with A4 = 440 Hz at note 69: 880 Hz gives 81.
        if (next == NoteNameToMidiNote)
            return 12.0 * std::log2 (value / 440.0) + 69.0;
        // A frequency is turned into its period before looking up the closest division at the
        // tempo.
        return QXVMappingHelpers::get_closest_time_division_index_for_mapping_type ((float) (1.0 / value), next, (float) bpm);
    }

    // Pairs in which neither side is Time nor Hz, such as SyncRate to SyncRateDotted, have no
    // conversion here.
    return std::nullopt;
}

void QXVParameterMappingConversion::record (const juce::Identifier& mapping, float mappedValue)
{
    mMapping = mapping;
    mValue = mappedValue;
}

void QXVParameterMappingConversion::applyMappingSwitch (double bpm)
{
    // The parameter's mapped value is still the one of the mapping it left.
    mValue = mParameter.getMappedValue();

    const auto& newMapping = mParameter.getCurrentMapping();
    const auto& previous = mMapping;
    const auto& next = newMapping.mappingID;

    // The recorded mapping stays invalid until record or recordMapping has run, so the first
    // switch only keeps the normalised value.
    if (previous.isValid() && previous != next && isMappingSupported (previous) && isMappingSupported (next))
    {
        const auto converted = convertValue ((double) mValue, previous, next, bpm);
        // A NaN result, for example log2 of a negative value, is dropped and the normalised value
        // is kept instead.
        if (converted.has_value() && ! std::isnan (*converted))
        {
            // snapToLegalValue clamps into the new range and applies its interval or snapping, so
            // the stored value is always legal there.
            const auto mapped = (float) newMapping.range.snapToLegalValue (*converted);
            mParameter.setMappedValueIgnoringListenerNotifyingHost (mapped, nullptr);
            // The snapped value is recorded rather than the raw conversion, so the next switch
            // starts from what the parameter really holds.
            record (next, mapped);
            return;
        }
    }

    // Nothing to convert from: the normalised value stays and the mapped value follows the new
    // mapping, so that the two never disagree.
    mParameter.keepNormalisedValueAfterMappingSwitch();
}
