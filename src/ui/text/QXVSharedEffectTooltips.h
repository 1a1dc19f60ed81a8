#pragma once

#include <juce_core/juce_core.h>

// Tooltip texts of the controls every effect panel has. Built once when the module loads and
// never changed afterwards.
namespace QXVSharedEffectTooltips
{
extern const juce::String EffectInputGain;
extern const juce::String EffectOutputGain;
extern const juce::String EffectDryWet;
extern const juce::String EffectInputSend;
extern const juce::String SoftClipLimiterButton;
extern const juce::String ModBypass;
extern const juce::String ModStereoOffset;
extern const juce::String ModStereoRandom;

// The tip of a modulation-depth knob, composed from the name of what it modulates.
juce::String getModDepthTooltip (const juce::String& targetName);
} // namespace QXVSharedEffectTooltips
