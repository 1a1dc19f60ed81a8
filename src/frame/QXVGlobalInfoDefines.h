#pragma once

#include <array>
#include <juce_core/juce_core.h>

// Keys and tables of the machine-wide settings.
namespace QXVGlobalInfoDefines
{
inline const juce::Identifier ENABLE_OPEN_GL { "ENABLE_OPEN_GL" };
inline const juce::Identifier POINT_TO_STAGING { "POINT_TO_STAGING" };
inline const juce::Identifier FRAME_RATE_INDEX { "FRAME_RATE_INDEX" };
inline const juce::Identifier EDITOR_SCALE_FACTOR { "EDITOR_SCALE_FACTOR" };
inline const juce::Identifier TOOLTIP_STATE { "TOOLTIP_STATE" };
inline const juce::Identifier ONBOARDING_FLOW_COMPLETED { "ONBOARDING_FLOW_COMPLETED" };
inline const juce::Identifier LOG_LEVEL { "LOG_LEVEL" };
inline const juce::Identifier CRASH_LOG { "CRASH_LOG" };
inline const juce::Identifier DEV_FEATURES_MODE { "DEV_FEATURES_MODE" };
inline const juce::Identifier DEV_FEATURES_VALUE_TREE { "DEV_FEATURES_VALUE_TREE" };

// The processor's developer settings, which the settings menu and the CPU meter also read: the
// load measurement and the stand-alone test-sample player (a feature and a path).
inline const juce::Identifier PROCESSOR_PROFILING_ID { "PROCESSOR_PROFILING" };
inline const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID { "PLAY_STANDALONE_TEST_SAMPLE" };
inline const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID { "STANDALONE_TEST_SAMPLE_PATH_ID" };

inline constexpr std::array<double, 3> FRAME_RATES { 15.0, 30.0, 60.0 };
inline const juce::StringArray FRAME_RATE_STRINGS { "Low", "Medium", "High" };
inline constexpr std::array<double, 11> EDITOR_SCALE_FACTORS { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0 };

// Index used when a stored frame-rate index lies outside the table (a hand-edited file).
inline constexpr int DEFAULT_FRAME_RATE_INDEX = 2;
} // namespace QXVGlobalInfoDefines
