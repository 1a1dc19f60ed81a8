#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orbitone::test::presetbar
{
// One setting of a factory preset: a node property, or a parameter by its node parameter name. A
// parameter's number is its mapped value (hertz, seconds, decibels, fractions, note steps, shape
// index); a text goes through the parameter's own text conversion (tempo divisions).
struct FactorySetting
{
    const char* key;
    juce::var value;
};

struct FactoryPresetDefinition
{
    const char* folder;
    const char* name;
    std::vector<FactorySetting> properties;
    std::vector<FactorySetting> parameters;
};

// The factory bank as the save button writes it into resources/subpresets. Folders in the order the
// preset bar lists them; every setting not named keeps the fresh instance's default. Note names
// follow the Frequency display: middle C (MIDI 60) is C3, so 220 Hz is A2. Mapping
// properties come first among the properties, so the values below are read in their mapping.
inline const std::vector<FactoryPresetDefinition>& factoryBankDefinitions()
{
    static const std::vector<FactoryPresetDefinition> bank {
        // Feedback Echoes: the delay line with its band-pass filter, saturation and cross feedback.
        { "Feedback Echoes", "Climbing Echoes",
          { { "OutputLimiterMode", 1 } },
          { { "Frequency", 110.0 }, { "Feedback", 0.6 }, { "DelayTime", 0.25 }, { "FeedbackFilterFrequency", 1800.0 },
            { "FeedbackFilterBandWidth", 0.7 }, { "DryWet", 0.45 } } },
        // A centred source has no side: cross feedback hands each echo from mid to side and back, so
        // its echoes alternate between the centre and the sides, each one shifted further down. (No
        // setting makes the two channels' loops treat a centred source's level differently, so the
        // echoes cannot ping-pong it between left and right.)
        { "Feedback Echoes", "Falling Mid Side Echoes",
          { { "MidSideActive", true }, { "CrossFeedbackActive", true }, { "OutputLimiterMode", 1 } },
          { { "Frequency", -120.0 }, { "Feedback", 0.62 }, { "DelayTime", 0.33 }, { "FeedbackFilterFrequency", 900.0 },
            { "FeedbackFilterBandWidth", 0.5 }, { "StereoPhaseOffset", 0.4 }, { "DryWet", 0.5 } } },
        { "Feedback Echoes", "Metallic Comb Flange",
          { { "FrequencyCurrentMapping", 2 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 0.4 }, { "Feedback", 0.75 }, { "DelayTime", 0.006 }, { "FeedbackFilterFrequency", 3000.0 },
            { "FeedbackFilterBandWidth", 1.0 }, { "DryWet", 0.5 } } },
        { "Feedback Echoes", "Saturated Shimmer Drone",
          { { "InputSendMode", true }, { "OutputLimiterMode", 2 } },
          { { "Frequency", 7.0 }, { "Feedback", 1.35 }, { "DelayTime", 0.42 }, { "FeedbackFilterFrequency", 1200.0 },
            { "FeedbackFilterBandWidth", 0.35 }, { "InputGain", 3.0 }, { "OutputGain", -6.0 }, { "DryWet", 0.55 } } },

        // Plain Shifts: single-sideband shifts in the fast, slow and note ranges.
        { "Plain Shifts", "Gentle Detune",
          { { "FrequencyCurrentMapping", 2 } },
          { { "Frequency", 1.2 }, { "FrequencySpread", 0.5 }, { "DryWet", 0.5 }, { "OutputGain", 2.5 } } },
        { "Plain Shifts", "Inharmonic Up 100 Hz",
          {},
          { { "Frequency", 100.0 }, { "DryWet", 1.0 } } },
        { "Plain Shifts", "Sub Shift Down",
          { { "OutputLimiterMode", 1 } },
          { { "Frequency", -55.0 }, { "DryWet", 0.6 }, { "OutputGain", 2.0 } } },
        { "Plain Shifts", "Tuned Shift To A2",
          { { "FrequencyCurrentMapping", 1 } },
          { { "Frequency", 58.0 }, { "DryWet", 0.7 } } },

        // Ring And Amp Mod: the two other shift styles.
        { "Ring And Amp Mod", "AM Noise Grit",
          { { "ShiftMode", 2 }, { "FMSource", 3 }, { "OutputLimiterMode", 2 } },
          { { "Frequency", 900.0 }, { "FMAmount", 1.5 }, { "FMFilter", 3000.0 }, { "DryWet", 1.0 } } },
        { "Ring And Amp Mod", "Ring Mod Bell A3",
          { { "FrequencyCurrentMapping", 1 }, { "ShiftMode", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 70.0 }, { "DryWet", 0.75 } } },
        { "Ring And Amp Mod", "Ring Mod Sine FM Growl",
          { { "ShiftMode", 1 }, { "FMSource", 0 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 62.0 }, { "FMAmount", 0.6 }, { "FMRatio", 1.0 }, { "DryWet", 0.8 } } },
        { "Ring And Amp Mod", "Slow Tremolo",
          { { "FrequencyCurrentMapping", 2 }, { "ShiftMode", 2 }, { "OutputLimiterMode", 2 } },
          { { "Frequency", 5.5 }, { "DryWet", 1.0 } } },

        // Sound Design: the FM sources and soft sync.
        { "Sound Design", "Dirty FM Robot",
          { { "FrequencyCurrentMapping", 1 }, { "ShiftMode", 1 }, { "FMSource", 2 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 46.0 }, { "FMAmount", 0.8 }, { "FMRatio", -1.0 }, { "DryWet", 0.85 } } },
        { "Sound Design", "Even Harmonic Metal",
          { { "FMSource", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 480.0 }, { "FMAmount", 1.0 }, { "FMRatio", 2.0 }, { "DryWet", 0.7 } } },
        { "Sound Design", "Input FM Crunch",
          { { "FMSource", 4 }, { "SoftSyncActive", true }, { "OutputLimiterMode", 2 } },
          { { "Frequency", 180.0 }, { "FMAmount", 0.6 }, { "FMFilter", 1200.0 }, { "DryWet", 0.75 } } },
        { "Sound Design", "Output FM Swirl",
          { { "FMSource", 5 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", -240.0 }, { "FMAmount", 1.2 }, { "FMFilter", 4000.0 }, { "Feedback", 0.3 }, { "DelayTime", 0.05 },
            { "DryWet", 0.65 } } },
        { "Sound Design", "Sidechain FM Shift",
          { { "FMSource", 6 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 700.0 }, { "FMAmount", 0.7 }, { "FMFilter", 6000.0 }, { "DryWet", 0.5 } } },

        // Stereo Movement: spread, inversion, stereo offset, mid/side and the two LFOs apart.
        // The side of a mono source is empty: cross feedback fills it with the mid's short echo, shifted
        // against the mid's own shift, so the source gains width.
        { "Stereo Movement", "Mid Side Widener",
          { { "MidSideActive", true }, { "CrossFeedbackActive", true }, { "RightInvertActive", true }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 6.0 }, { "Feedback", 0.55 }, { "DelayTime", 0.017 }, { "StereoPhaseOffset", 0.5 }, { "DryWet", 0.7 } } },
        { "Stereo Movement", "Mirror Shift Left Down Right Up",
          { { "LeftInvertActive", true }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 35.0 }, { "DryWet", 0.6 } } },
        { "Stereo Movement", "Random Stereo Drift",
          { { "ModRateCurrentMapping", 0 }, { "ModShapeCurrentMapping", 0 }, { "StereoRandomizeActive", true } },
          { { "Frequency", 90.0 }, { "ModDepth", 0.4 }, { "ModRate", 0.35 }, { "ModShape", 0.5 }, { "ModRandomize", 0.8 },
            { "ModPhaseOffset", 0.25 }, { "DryWet", 0.8 } } },
        { "Stereo Movement", "Wide Spread Shimmer",
          { { "OutputLimiterMode", 1 } },
          { { "Frequency", 22.0 }, { "FrequencySpread", 1.0 }, { "StereoPhaseOffset", -0.6 }, { "DryWet", 0.5 } } },

        // Tempo Synced: LFO rates, shift frequencies and delay times in tempo divisions.
        { "Tempo Synced", "Dotted Eighth Dub Echo",
          { { "DelayTimeCurrentMapping", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", -35.0 }, { "Feedback", 0.6 }, { "DelayTime", "1/8 D" }, { "FeedbackFilterFrequency", 650.0 },
            { "FeedbackFilterBandWidth", 0.45 }, { "DryWet", 0.6 }, { "OutputGain", -2.0 } } },
        { "Tempo Synced", "Dotted Ramp Rise",
          { { "ModRateCurrentMapping", 1 }, { "ModShapeCurrentMapping", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 150.0 }, { "ModDepth", -0.8 }, { "ModRate", "1/4 D" }, { "ModShape", 2.0 }, { "ModPhaseOffset", 0.5 },
            { "DryWet", 0.7 } } },
        { "Tempo Synced", "Quarter Note Sine Sweep",
          { { "ModRateCurrentMapping", 1 }, { "ModShapeCurrentMapping", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 260.0 }, { "ModDepth", 0.7 }, { "ModRate", "1/4" }, { "ModShape", 0.0 }, { "DryWet", 0.65 } } },
        { "Tempo Synced", "Sixteenth Note Tremolo",
          { { "FrequencyCurrentMapping", 3 }, { "ShiftMode", 2 }, { "OutputLimiterMode", 2 } },
          { { "Frequency", "1/16" }, { "DryWet", 1.0 } } },
        { "Tempo Synced", "Square Step Ring Mod",
          { { "ModRateCurrentMapping", 1 }, { "ModShapeCurrentMapping", 1 }, { "ShiftMode", 1 }, { "OutputLimiterMode", 1 } },
          { { "Frequency", 400.0 }, { "ModDepth", -0.6 }, { "ModRate", "1/8" }, { "ModShape", 3.0 }, { "DryWet", 0.7 } } },
        { "Tempo Synced", "Triangle Wobble Bar",
          { { "ModRateCurrentMapping", 1 }, { "ModShapeCurrentMapping", 1 }, { "FrequencyCurrentMapping", 2 } },
          { { "Frequency", 20.0 }, { "ModDepth", 0.9 }, { "ModRate", "1 Bar" }, { "ModShape", 1.0 }, { "DryWet", 0.85 } } },

        // The user's initial sound: a fresh instance's settings, which "Initialize preset" loads. It
        // is written only where missing, so a DEFAULT the user saved is kept.
        { "User", "DEFAULT", {}, {} },
    };
    return bank;
}
} // namespace orbitone::test::presetbar
