/*
 * Defines the tooltip texts of the modulation controls shown with each knob as constant strings;
 * the connection dropdown has a title only, and the two sliders have a title and several
 * paragraphs.
 */
#include "QXVSharedModTooltips.h"

namespace QXVSharedModTooltips
{
const juce::String ModConnectionDropdown = "View Modulation Connections";

const juce::String ModSliderDepth =
    "Modulation Slider\n\nAdjust how much modulation is applied to the parameter by dragging the circular slider.\n\n"
    "Right-click to show options for bipolar modulation and update the modulation assignment.\n\nDrop another "
    "modulator onto this slider to modulate its depth.\n\nDepth modulation is the process of using a second modulator "
    "to affect the level of the first modulator. So, if you assign an LFO to a parameter and then drop a Macro onto "
    "the modulation slider, the Macro will now control how much modulation the LFO applies to the parameter.\n";

// Repeats the depth-modulation paragraph of ModSliderDepth word for word, then adds the shift-drag
// hint and the right-click hint; an edit to the shared paragraph belongs in both texts.
const juce::String ModSliderDepthMod =
    "Depth Modulation Slider\n\nAdjust the amount of depth modulation being applied to the primary modulator by "
    "dragging the circular slider.\n\nDepth modulation is the process of using a second modulator to affect the level "
    "of the first modulator. So, if you assign an LFO to a parameter and then drop a Macro onto the modulation slider, "
    "the Macro will now control how much modulation the LFO applies to the parameter.\n\nTo adjust the original "
    "modulation as if there were no depth modulation assigned, hold down the shift key and drag the modulation "
    "slider.\n\nRight-click to show options for bipolar modulation and update the modulation assignment.";
} // namespace QXVSharedModTooltips
