#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts of the effect's own controls. Built once when the module loads and never
// changed afterwards.
namespace QXVOrbitoneTooltips
{
extern const juce::String FMSource;
extern const juce::String FMRatio;
extern const juce::String FMFilter;
extern const juce::String FMAmount;
extern const juce::String ShiftStyle;
extern const juce::String StereoMode;
extern const juce::String ShiftFrequencyMapping;
extern const juce::String ShiftFrequency;
extern const juce::String FrequencySpread;
extern const juce::String Stereo;
extern const juce::String SoftSync;
extern const juce::String InvertLeft;
extern const juce::String InvertRight;
extern const juce::String FeedbackAmount;
extern const juce::String CrossFeedback;
extern const juce::String FeedbackTime;
extern const juce::String FeedbackTimeSync;
extern const juce::String FeedbackFilterBandwidth;
extern const juce::String FeedbackFilterFrequency;
} // namespace QXVOrbitoneTooltips
