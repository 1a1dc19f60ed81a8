/*
 * Builds each host parameter's description record from one fixed table. Each row lists a
 * parameter's names and one or more mapping rows, and buildMapping turns each mapping row into a
 * range plus text converters. getParameterInfo picks a row by index and assembles a fresh record
 * on each call, so a row's position in the table is the parameter's index.
 */
#include "QXVParameterDefinitions.h"
#include "QXVParameterCustomCurve_Hz.h"
#include "QXVTextToValue.h"

namespace
{
enum class Converter
{
    Decibel,
    Percent,
    PercentScaled,
    Degrees,
    Hz,
    Time,
    FreqRatio,
    LFOShapes,
    NoteNameToMidiNoteBipolar,
    SyncRateBipolar,
    SyncRateInverted,
    SyncRateZeroStart
};

// One mapping row. Rows are written as brace lists, so fields fill by position and both flags stay
// false when left off.
struct MappingSpec
{
    const char* mappingID;
    float start, end, interval, skew, defaultValue;
    Converter converter;
    bool logCurve = false;   // skew is then the curve exponent
    bool symmetricSkew = false;
};

// One parameter row: names, mapping rows in mapping-index order, the default mapping index, and
// the node-state property holding the selected mapping, null for single-mapping rows.
struct ParameterSpec
{
    const char* nodeParameterName;
    const char* label;
    const char* name;
    std::vector<MappingSpec> mappings;
    int defaultMappingIndex = 0;
    const char* currentMappingProperty = nullptr;
};

// Builds three converter objects from the range, one each for display text, unit name and parsing,
// so the range must already be final when this runs.
template <typename ConverterType>
void installConverter (Mapping& mapping)
{
    mapping.valueToText = ConverterType (mapping.range);
    mapping.unitName = ConverterType (mapping.range);
    mapping.textToValue = ConverterType (mapping.range);
}

Mapping buildMapping (const MappingSpec& spec)
{
    Mapping mapping;
    mapping.mappingID = spec.mappingID;
    mapping.start = spec.start;
    mapping.end = spec.end;
    mapping.interval = spec.interval;
    mapping.skew = spec.skew;
    mapping.defaultValue = spec.defaultValue;

    // A log mapping gets its range from the custom curve with skew as the exponent; no interval is
    // passed to the range, and logHz stores 0 in the interval field.
    if (spec.logCurve)
    {
        const QXVParameterCustomCurve_Hz curve (spec.skew);
        mapping.range = juce::NormalisableRange<double> (spec.start, spec.end, curve.from0to1(), curve.to0to1());
    }
    else
    {
        // Otherwise JUCE's skew applies; symmetricSkew mirrors it about the range's midpoint, as
        // for SyncRateBipolar's 0..56 around its default 28.
        mapping.range = juce::NormalisableRange<double> (spec.start, spec.end, spec.interval, spec.skew, spec.symmetricSkew);
    }

    // Placed after the range is set so each converter is built from it; with no default case,
    // every Converter value needs its own case here.
    switch (spec.converter)
    {
        case Converter::Decibel: installConverter<QXVTextToValue_Decibel> (mapping); break;
        case Converter::Percent: installConverter<QXVTextToValue_Percent> (mapping); break;
        case Converter::PercentScaled: installConverter<QXVTextToValue_PercentScaled> (mapping); break;
        case Converter::Degrees: installConverter<QXVTextToValue_Degrees> (mapping); break;
        case Converter::Hz: installConverter<QXVTextToValue_Hz> (mapping); break;
        case Converter::Time: installConverter<QXVTextToValue_Time> (mapping); break;
        case Converter::FreqRatio: installConverter<QXVTextToValue_FreqRatio> (mapping); break;
        case Converter::LFOShapes: installConverter<QXVTextToValue_LFOShapes> (mapping); break;
        case Converter::NoteNameToMidiNoteBipolar: installConverter<QXVTextToValue_NoteNameToMidiNoteBipolar> (mapping); break;
        case Converter::SyncRateBipolar: installConverter<QXVTextToValue_SyncRateBipolar> (mapping); break;
        case Converter::SyncRateInverted: installConverter<QXVTextToValue_SyncRateInverted> (mapping); break;
        case Converter::SyncRateZeroStart: installConverter<QXVTextToValue_SyncRateZeroStart> (mapping); break;
    }
    return mapping;
}

// The skew field carries the curve exponent, and the interval is 0.
MappingSpec logHz (float start, float end, float exponent, float defaultValue)
{
    return { "Hz", start, end, 0.0f, exponent, defaultValue, Converter::Hz, true };
}

MappingSpec linear (const char* id, float start, float end, float interval, float defaultValue, Converter converter)
{
    return { id, start, end, interval, 1.0f, defaultValue, converter };
}

const std::vector<ParameterSpec>& parameterSpecs()
{
    using C = Converter;
    // Built once on first call and kept afterwards. Row order fixes each parameter's index, so
    // inserting a row shifts every later index, including the 8 used for Frequency below.
    // getParameterInfo checks an index only against NUM_PARAMETERS before indexing this vector, so
    // the row count must stay equal to it.
    static const std::vector<ParameterSpec> specs {
        { "InputGain", "Input", "Input", { linear ("Decibel", -60.0f, 12.0f, 0.0f, 0.0f, C::Decibel) } },
        { "OutputGain", "Output", "Output", { linear ("Decibel", -60.0f, 12.0f, 0.0f, 0.0f, C::Decibel) } },
        { "DryWet", "Dry Wet", "Dry Wet", { linear ("Percent", 0.0f, 1.0f, 0.0f, 0.5f, C::Percent) } },
        { "ModDepth", "Mod Depth", "Mod Depth", { linear ("Percent", -1.0f, 1.0f, 0.0f, 0.0f, C::Percent) } },
        { "ModRate", "Rate", "Rate",
          { logHz (0.01f, 20.0f, 3.0f, 0.25f), linear ("SyncRateInverted", 0.0f, 27.0f, 1.0f, 7.0f, C::SyncRateInverted) },
          1, "ModRateCurrentMapping" },
        { "ModShape", "Shape", "Shape",
          { linear ("PercentScaled", 0.0f, 1.0f, 0.0f, 0.0f, C::PercentScaled), linear ("LFOShapes", 0.0f, 3.0f, 1.0f, 0.0f, C::LFOShapes) },
          1, "ModShapeCurrentMapping" },
        { "ModRandomize", "Randomize", "Randomize", { linear ("Percent", 0.0f, 1.0f, 0.0f, 0.0f, C::Percent) } },
        { "ModPhaseOffset", "Offset", "Offset", { linear ("Degrees", -0.5f, 0.5f, 0.0f, 0.0f, C::Degrees) } },
        { "Frequency", "Frequency", "Frequency",
          { logHz (-5000.0f, 5000.0f, 2.0f, 0.0f),
            { "NoteNameToMidiNoteBipolar", -109.0f, 109.0f, 1.0f, 1.0f, 0.0f, C::NoteNameToMidiNoteBipolar, false, true },
            logHz (-50.0f, 50.0f, 2.0f, 0.0f),
            { "SyncRateBipolar", 0.0f, 56.0f, 1.0f, 0.75f, 28.0f, C::SyncRateBipolar, false, true } },
          0, "FrequencyCurrentMapping" },
        { "FrequencySpread", "Spread", "Spread", { linear ("Percent", -1.0f, 1.0f, 0.0f, 0.0f, C::Percent) } },
        { "StereoPhaseOffset", "Stereo", "Stereo", { linear ("Percent", -1.0f, 1.0f, 0.0f, 0.0f, C::Percent) } },
        { "FMAmount", "Amount", "FM Amount", { linear ("PercentScaled", 0.0f, 2.0f, 0.0f, 0.0f, C::PercentScaled) } },
        { "FMRatio", "Ratio", "FM Ratio", { linear ("FreqRatio", -7.0f, 7.0f, 1.0f, 0.0f, C::FreqRatio) } },
        { "FMFilter", "Lowpass", "FM Lowpass", { logHz (20.0f, 20000.0f, 3.0f, 10000.0f) } },
        { "Depth", "Depth", "Depth", { linear ("PercentScaled", 0.0f, 1.0f, 0.0f, 0.5f, C::PercentScaled) } },
        { "Feedback", "Feedback", "Feedback", { linear ("Percent", 0.0f, 1.5f, 0.0f, 0.0f, C::Percent) } },
        { "DelayTime", "Time", "Feedback Time",
          { { "Time", 0.0f, 2.0f, 0.0f, 0.2f, 0.0f, C::Time },
            linear ("SyncRateZeroStart", 0.0f, 24.0f, 1.0f, 0.0f, C::SyncRateZeroStart) },
          0, "DelayTimeCurrentMapping" },
        { "FeedbackFilterFrequency", "Frequency", "Feedback Frequency", { logHz (25.0f, 17500.0f, 3.0f, 1000.0f) } },
        { "FeedbackFilterBandWidth", "Band Width", "Feedback Band Width", { linear ("Percent", 0.0f, 1.0f, 0.0f, 1.0f, C::Percent) } },
    };
    return specs;
}

constexpr int ORBITONE_NODE_ID = 3;
} // namespace

QXVParamInfo QXVParameters::getParameterInfo (int index)
{
    QXVParamInfo info;
    // Negative and too-large indices both give the default-constructed record.
    if (! juce::isPositiveAndBelow (index, NUM_PARAMETERS))
        return info;

    const auto& spec = parameterSpecs()[(size_t) index];
    info.label = spec.label;
    info.name = spec.name;
    info.nodeParameterName = spec.nodeParameterName;
    // Built after nodeParameterName is assigned; row 0, for example, gives
    // "QXVOrbitoneNode_Main_InputGain".
    info.parameterID = "QXVOrbitoneNode_Main_" + info.nodeParameterName;
    info.nodeID = ORBITONE_NODE_ID;
    info.nodeParameterIndex = index;
    info.versionHint = 4;
    info.isModulatable = true;

    // Every call builds new mappings with new converter objects.
    for (const auto& mappingSpec : spec.mappings)
        info.mappings.add (buildMapping (mappingSpec));

    info.defaultMappingIndex = spec.defaultMappingIndex;
    // True for ModRate, ModShape, Frequency and DelayTime, the four rows with more than one
    // mapping.
    info.hasMultipleMappings = spec.mappings.size() > 1;
    if (spec.currentMappingProperty != nullptr)
        info.currentMappingPropertyID = spec.currentMappingProperty;

    return info;
}

QXVParamInfo QXVParameters::getQXVOrbitoneNode_Main_FrequencyInfo()
{
    // 8 is the Frequency row's position in parameterSpecs and must change if a row is inserted
    // before it.
    return getParameterInfo (8);
}
