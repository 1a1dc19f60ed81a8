// The 19 parameter definitions as the host and the rest of the program see them.

#include "frame/QXVSharedDefines.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterCustomCurve_Hz.h"
#include "parameters/QXVParameterDefinitions.h"

#include <gtest/gtest.h>

namespace
{
constexpr int CONTINUOUS = 2147483647;

// One expected row per parameter in index order, so a row's position is the index passed to
// getParameterInfo.
struct ParameterCase
{
    const char* nodeParameterName;
    const char* label;
    const char* name;
    int numMappings;
    int defaultMappingIndex;
    const char* currentMappingProperty; // empty for single-mapping parameters
    // The default mapping's defaultValue placed within its range, e.g. InputGain: (0 - (-60)) /
    // (12 - (-60)) = 60/72.
    double defaultNormalised;
    // For stepped default mappings this is (end - start) / interval + 1, e.g. ModRate on 0..27 by
    // 1 gives 28 and FMRatio on -7..7 by 1 gives 15; mappings with interval 0 give CONTINUOUS.
    int numSteps;
};

// The FMFilter and FeedbackFilterFrequency defaults come from the log curve, not a linear split:
// 10000 Hz in 20..20000 sits at about 0.8997, which the copied-mapping test checks too.
const ParameterCase parameterCases[] {
    { "InputGain", "Input", "Input", 1, 0, "", 60.0 / 72.0, CONTINUOUS },
    { "OutputGain", "Output", "Output", 1, 0, "", 60.0 / 72.0, CONTINUOUS },
    { "DryWet", "Dry Wet", "Dry Wet", 1, 0, "", 0.5, CONTINUOUS },
    { "ModDepth", "Mod Depth", "Mod Depth", 1, 0, "", 0.5, CONTINUOUS },
    { "ModRate", "Rate", "Rate", 2, 1, "ModRateCurrentMapping", 7.0 / 27.0, 28 },
    { "ModShape", "Shape", "Shape", 2, 1, "ModShapeCurrentMapping", 0.0, 4 },
    { "ModRandomize", "Randomize", "Randomize", 1, 0, "", 0.0, CONTINUOUS },
    { "ModPhaseOffset", "Offset", "Offset", 1, 0, "", 0.5, CONTINUOUS },
    { "Frequency", "Frequency", "Frequency", 4, 0, "FrequencyCurrentMapping", 0.5, CONTINUOUS },
    { "FrequencySpread", "Spread", "Spread", 1, 0, "", 0.5, CONTINUOUS },
    { "StereoPhaseOffset", "Stereo", "Stereo", 1, 0, "", 0.5, CONTINUOUS },
    { "FMAmount", "Amount", "FM Amount", 1, 0, "", 0.0, CONTINUOUS },
    { "FMRatio", "Ratio", "FM Ratio", 1, 0, "", 0.5, 15 },
    { "FMFilter", "Lowpass", "FM Lowpass", 1, 0, "", 0.8997, CONTINUOUS },
    { "Depth", "Depth", "Depth", 1, 0, "", 0.5, CONTINUOUS },
    { "Feedback", "Feedback", "Feedback", 1, 0, "", 0.0, CONTINUOUS },
    { "DelayTime", "Time", "Feedback Time", 2, 0, "DelayTimeCurrentMapping", 0.0, CONTINUOUS },
    { "FeedbackFilterFrequency", "Frequency", "Feedback Frequency", 1, 0, "", 0.5846, CONTINUOUS },
    { "FeedbackFilterBandWidth", "Band Width", "Feedback Band Width", 1, 0, "", 1.0, CONTINUOUS },
};

TEST (ParameterDefinitions, TheNineteenParametersAsTheHostSeesThem)
{
    ASSERT_EQ (QXVParameters::NUM_PARAMETERS, 19);
    ASSERT_EQ (QXVParameters::StringID.size(), 19);

    // The two asserts above end the test if the count changes, which keeps index within
    // parameterCases.
    for (int index = 0; index < 19; ++index)
    {
        const auto& c = parameterCases[index];
        SCOPED_TRACE (c.nodeParameterName);
        const auto info = QXVParameters::getParameterInfo (index);
        // Every identifier is the shared prefix plus the node parameter name, and the same string
        // must appear in the record and in StringID at that index.
        const auto identifier = juce::String ("QXVOrbitoneNode_Main_") + c.nodeParameterName;

        EXPECT_EQ (info.parameterID, identifier);
        EXPECT_EQ (QXVParameters::StringID[index], identifier);
        EXPECT_EQ (info.nodeParameterName, c.nodeParameterName);
        EXPECT_EQ (info.label, c.label);
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.nodeID, 3);
        EXPECT_EQ (info.nodeParameterIndex, index);
        EXPECT_EQ (info.versionHint, 4);
        EXPECT_TRUE (info.isModulatable);
        EXPECT_EQ (info.modulationChannelOffset, -1);
        EXPECT_TRUE (info.customModIdentifiers.empty());
        EXPECT_EQ (info.mappings.size(), c.numMappings);
        EXPECT_EQ (info.defaultMappingIndex, c.defaultMappingIndex);
        // hasMultipleMappings must agree with the mapping count, and the mapping property is an
        // empty identifier exactly for the single-mapping rows.
        EXPECT_EQ (info.hasMultipleMappings, c.numMappings > 1);
        EXPECT_EQ (info.currentMappingPropertyID.toString(), juce::String (c.currentMappingProperty));

        // The host parameter built from it.
        QXVParameter parameter (nullptr, index);
        // A parameter built with no processor still takes its identifier, name and defaults from
        // the same record, but its label stays empty even where the record's label is not.
        EXPECT_EQ (parameter.paramID, identifier);
        EXPECT_EQ (parameter.getName (100), c.name);
        EXPECT_EQ (parameter.getVersionHint(), 4);
        EXPECT_TRUE (parameter.getLabel().isEmpty());
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isMetaParameter());
        EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The parameter starts on the record's default mapping, so ModRate and ModShape start on
        // mapping 1 and take their step counts from it.
        EXPECT_EQ (parameter.getCurrentMappingIndex(), c.defaultMappingIndex);
        EXPECT_NEAR (parameter.getDefaultValue(), c.defaultNormalised, 1e-4);
        EXPECT_NEAR (parameter.getValue(), c.defaultNormalised, 1e-4);
        // The mapped value must equal the mapping's default exactly, while the normalised checks
        // above allow 1e-4 for the curve-derived defaults.
        EXPECT_EQ (parameter.getMappedValue(), info.mappings[c.defaultMappingIndex].defaultValue);
        EXPECT_EQ (parameter.getNumSteps(), c.numSteps);
        // A newly built parameter starts with its change flag raised.
        EXPECT_TRUE (parameter.mValueChanged.load());
    }
}

// One expected mapping: the parameter index, the mapping's position within it, and the fields that
// are stored both as floats and inside the juce range.
struct MappingCase
{
    int parameter;
    int index;
    const char* mappingID;
    float start, end, interval, skew, defaultValue;
    bool logCurve;
    bool symmetricSkew;
};

const MappingCase mappingCases[] {
    { 0, 0, "Decibel", -60.0f, 12.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 1, 0, "Decibel", -60.0f, 12.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 2, 0, "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, false, false },
    { 3, 0, "Percent", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 4, 0, "Hz", 0.01f, 20.0f, 0.0f, 3.0f, 0.25f, true, false },
    { 4, 1, "SyncRateInverted", 0.0f, 27.0f, 1.0f, 1.0f, 7.0f, false, false },
    { 5, 0, "PercentScaled", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 5, 1, "LFOShapes", 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, false, false },
    { 6, 0, "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 7, 0, "Degrees", -0.5f, 0.5f, 0.0f, 1.0f, 0.0f, false, false },
    { 8, 0, "Hz", -5000.0f, 5000.0f, 0.0f, 2.0f, 0.0f, true, false },
    { 8, 1, "NoteNameToMidiNoteBipolar", -109.0f, 109.0f, 1.0f, 1.0f, 0.0f, false, true },
    { 8, 2, "Hz", -50.0f, 50.0f, 0.0f, 2.0f, 0.0f, true, false },
    { 8, 3, "SyncRateBipolar", 0.0f, 56.0f, 1.0f, 0.75f, 28.0f, false, true },
    { 9, 0, "Percent", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 10, 0, "Percent", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 11, 0, "PercentScaled", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f, false, false },
    { 12, 0, "FreqRatio", -7.0f, 7.0f, 1.0f, 1.0f, 0.0f, false, false },
    { 13, 0, "Hz", 20.0f, 20000.0f, 0.0f, 3.0f, 10000.0f, true, false },
    { 14, 0, "PercentScaled", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, false, false },
    { 15, 0, "Percent", 0.0f, 1.5f, 0.0f, 1.0f, 0.0f, false, false },
    { 16, 0, "Time", 0.0f, 2.0f, 0.0f, 0.2f, 0.0f, false, false },
    { 16, 1, "SyncRateZeroStart", 0.0f, 24.0f, 1.0f, 1.0f, 0.0f, false, false },
    { 17, 0, "Hz", 25.0f, 17500.0f, 0.0f, 3.0f, 1000.0f, true, false },
    { 18, 0, "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, false, false },
};

TEST (ParameterDefinitions, EveryMappingWithItsRange)
{
    for (const auto& c : mappingCases)
    {
        // The trace labels each failure with parameter/index and mapping ID, because several
        // mappings share an ID such as "Hz".
        SCOPED_TRACE (juce::String (c.parameter) + "/" + juce::String (c.index) + " " + c.mappingID);
        const auto info = QXVParameters::getParameterInfo (c.parameter);
        // A missing mapping ends the whole test before getReference is called with that index.
        ASSERT_LT (c.index, info.mappings.size());
        const auto& m = info.mappings.getReference (c.index);

        EXPECT_EQ (m.mappingID.toString(), c.mappingID);
        EXPECT_EQ (m.start, c.start);
        EXPECT_EQ (m.end, c.end);
        EXPECT_EQ (m.interval, c.interval);
        EXPECT_EQ (m.skew, c.skew);
        EXPECT_EQ (m.defaultValue, c.defaultValue);
        // The range bounds are the float fields widened to double, so exact equality holds.
        EXPECT_EQ (m.range.start, (double) c.start);
        EXPECT_EQ (m.range.end, (double) c.end);
        // All three callables must be set; later tests call them on copies.
        EXPECT_TRUE (m.valueToText && m.unitName && m.textToValue);

        // Log-curve mappings leave the juce range linear (interval 0, skew 1) and apply the curve
        // in conversion, which must match QXVParameterCustomCurve_Hz::toNormalised with the
        // mapping's own skew at start, default and 0.3 of end, e.g. -5000, 0 and 1500 for
        // Frequency's first mapping.
        if (c.logCurve)
        {
            EXPECT_EQ (m.range.interval, 0.0);
            EXPECT_EQ (m.range.skew, 1.0);
            EXPECT_FALSE (m.range.symmetricSkew);
            for (const float v : { c.start, c.defaultValue, c.end * 0.3f })
                EXPECT_FLOAT_EQ ((float) m.range.convertTo0to1 (v),
                                 QXVParameterCustomCurve_Hz::toNormalised (c.start, c.end, v, c.skew));
        }
        else
        {
            // Other mappings copy interval, skew and the symmetric flag into the range unchanged.
            EXPECT_EQ (m.range.interval, (double) c.interval);
            EXPECT_EQ (m.range.skew, (double) c.skew);
            EXPECT_EQ (m.range.symmetricSkew, c.symmetricSkew);
        }
    }

    // Float numbers widened: not the nearest doubles.
    const auto rate = QXVParameters::getParameterInfo (4);
    // 0.01f widened to double is exactly this literal, so the range is shown to be built from the
    // float field.
    EXPECT_EQ (rate.mappings[0].range.start, 0.009999999776482582);
    const auto time = QXVParameters::getParameterInfo (16);
    EXPECT_EQ (time.mappings[0].range.skew, 0.20000000298023224);
    // With skew 0.2, 0 and 2 s land on the ends and 0.5 s on (0.5 / 2)^0.2 = 0.25^0.2, about
    // 0.758.
    EXPECT_DOUBLE_EQ (time.mappings[0].range.convertTo0to1 (2.0), 1.0);
    EXPECT_DOUBLE_EQ (time.mappings[0].range.convertTo0to1 (0.0), 0.0);
    EXPECT_NEAR (time.mappings[0].range.convertTo0to1 (0.5), std::pow (0.25, 0.2), 1e-6);

    // Only the tempo mapping of Frequency bends, symmetrically about its centre.
    const auto frequency = QXVParameters::getQXVOrbitoneNode_Main_FrequencyInfo();
    const auto& tempo = frequency.mappings.getReference (3);
    // The tempo mapping spans 0..56 with skew 0.75 and symmetric skew, so its centre 28 sits at
    // 0.5, points equally far either side sum to 1, and 14 is not at the linear 0.25.
    EXPECT_DOUBLE_EQ (tempo.range.convertTo0to1 (28.0), 0.5);
    EXPECT_NEAR (tempo.range.convertTo0to1 (14.0) + tempo.range.convertTo0to1 (42.0), 1.0, 1e-12);
    EXPECT_NE (tempo.range.convertTo0to1 (14.0), 0.25);
    const auto& noteSteps = frequency.mappings.getReference (1);
    // The note mapping is linear over -109..109: (54.5 + 109) / 218 = 0.75, and its whole-step
    // interval snaps 10.4 to 10.
    EXPECT_DOUBLE_EQ (noteSteps.range.convertTo0to1 (54.5), 0.75);
    EXPECT_DOUBLE_EQ (noteSteps.range.snapToLegalValue (10.4), 10.0);
}

// The numbered accessor and the named Frequency accessor must give the same record; each mapping's
// text function is compared by its output for 1234.
TEST (ParameterDefinitions, FrequencyRecordIsParameterEight)
{
    const auto a = QXVParameters::getParameterInfo (8);
    const auto b = QXVParameters::getQXVOrbitoneNode_Main_FrequencyInfo();
    EXPECT_EQ (a.parameterID, b.parameterID);
    ASSERT_EQ (a.mappings.size(), b.mappings.size());
    for (int i = 0; i < a.mappings.size(); ++i)
    {
        EXPECT_EQ (a.mappings[i].mappingID, b.mappings[i].mappingID);
        EXPECT_EQ (a.mappings[i].valueToText (1234.0f, true), b.mappings[i].valueToText (1234.0f, true));
    }
}

TEST (ParameterDefinitions, UndefinedIndicesGiveEmptyRecords)
{
    // Indices past either end give a default record rather than failing: no mappings, zero node
    // and version, not modulatable, empty ID and an invalid mapping property.
    for (const int index : { 19, -1, 1000 })
    {
        const auto info = QXVParameters::getParameterInfo (index);
        EXPECT_TRUE (info.mappings.isEmpty());
        EXPECT_EQ (info.nodeID, 0);
        EXPECT_EQ (info.versionHint, 0);
        EXPECT_FALSE (info.isModulatable);
        EXPECT_EQ (info.modulationChannelOffset, -1);
        EXPECT_TRUE (info.parameterID.isEmpty());
        EXPECT_FALSE (info.currentMappingPropertyID.isValid());
    }
}

TEST (ParameterDefinitions, ModulationPropertyNames)
{
    // A default record has no prefixes, so an identifier is just the index as text, negative
    // indices included.
    QXVParamInfo info;
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModAmount, 3).toString(), "3");
    for (const auto type : { QXVParamInfo::ModAmount, QXVParamInfo::ModBypass, QXVParamInfo::ModBiPolar,
                             QXVParamInfo::ModRemapSkew, QXVParamInfo::DepthModRange })
        EXPECT_EQ (info.getModIdentifier (type, -2).toString(), "-2");

    // Prefixes are set per modulation type; a type with a prefix gives prefix plus index.
    info.modPropertyPrefixes[QXVParamInfo::ModAmount] = "FreqModAmount_";
    info.modPropertyPrefixes[QXVParamInfo::ModBypass] = "FreqModBypass_";
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModAmount, 0).toString(), "FreqModAmount_0");

    QXVParamInfo::ModPropertyNames row;
    row[QXVParamInfo::ModAmount] = "LfoToFrequency";
    // A custom row, picked by index, overrides the prefix for each type whose entry in that row is
    // set.
    info.customModIdentifiers.push_back (row);
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModAmount, 0).toString(), "LfoToFrequency");
    // An empty custom entry and an index past the rows fall back to prefix plus index.
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModBypass, 0).toString(), "FreqModBypass_0");
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModAmount, 1).toString(), "FreqModAmount_1");
    EXPECT_EQ (info.getModIdentifier (QXVParamInfo::ModAmount, -1).toString(), "FreqModAmount_-1");
}

TEST (ParameterDefinitions, CopiedMappingOutlivesItsSource)
{
    std::unique_ptr<Mapping> copy;
    {
        auto info = std::make_unique<QXVParamInfo> (QXVParameters::getParameterInfo (13));
        // The inner scope destroys the record, so the copy's callables and range must work without
        // it.
        copy = std::make_unique<Mapping> (info->mappings.getReference (0));
    }
    EXPECT_EQ (copy->valueToText (1500.0f, true), "1.50 kHz");
    EXPECT_EQ (copy->unitName (1500.0f), "KiloHertz");
    EXPECT_FLOAT_EQ (copy->textToValue ("2k"), 2000.0f);
    // 10000 Hz converts to about 0.8997, FMFilter's normalised default in the table above, and the
    // top of the range gives back 20000 Hz.
    EXPECT_NEAR (copy->range.convertTo0to1 (10000.0), 0.8997, 1e-4);
    EXPECT_NEAR (copy->range.convertFrom0to1 (1.0), 20000.0, 0.1);
}
} // namespace
