/*
 * Defines the LFO panel's tooltip texts as constant strings, each a title, a blank line and a
 * description; Shape and Snap both say that with Snap off the four shapes morph continuously.
 */
#include "QXVMorphingLFOTooltips.h"

namespace QXVMorphingLFOTooltips
{
const juce::String Rate = "LFO Rate\n\nAdjust the LFO Rate.";

const juce::String RateSync = "Rate Sync\n\nEnable BPM sync for the LFO Rate.";

const juce::String Shape =
    "LFO Shape\n\nChoose from sine, triangle, downward ramp, or square LFO shapes.\n\nWith Snap off, these shapes can "
    "be continuously morphed.";

const juce::String Snap =
    "Shape Snap\n\nEnable snapping between LFO shapes.\n\nWhen disabled, the LFO shapes are continuously morphed.";

const juce::String Randomize =
    "LFO Randomize\n\nAdjust the amount of LFO randomization.\n\nNote that each waveform randomizes in a unique way.";
} // namespace QXVMorphingLFOTooltips
