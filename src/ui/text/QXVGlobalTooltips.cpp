/*
 * Defines the preset bar's tooltip texts as constants built at static initialisation. Each one is
 * a title line, a blank line and a body; the two random-preset texts end with a caution that
 * begins with WarningIcon from QXVSpecialCharacters, joined in by string concatenation.
 */
#include "QXVGlobalTooltips.h"

#include "frame/QXVSharedDefines.h"

namespace QXVGlobalTooltips
{
using namespace QXVSpecialCharacters;

const juce::String SavePreset = "Save Preset\n\nSave the current settings as a preset in the User folder.";

const juce::String SaveSubPreset = "Save Subpreset\n\nSave the current settings as a subpreset in the User folder.";

const juce::String RandomPreset = "Random Preset\n\nRandomly select a preset from the entire preset library.\n\n"
                                  + WarningIcon + " Be sure to save your current preset before randomizing.";

const juce::String RandomSubPreset = "Random Subpreset\n\nRandomly select a preset from the effect's preset library.\n\n"
                                     + WarningIcon + " Be sure to save your current preset before randomizing.";

const juce::String TooltipMode = "Tooltip Mode\n\nWhen active, hovering over a control will display its tooltip.";
} // namespace QXVGlobalTooltips
