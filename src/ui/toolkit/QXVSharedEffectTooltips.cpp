/*
 * Builds the modulation depth tooltip, trimming the target name before inserting it.
 */
#include "QXVSharedEffectTooltips.h"

juce::String QXVSharedEffectTooltips::getModDepthTooltip (const juce::String& targetName)
{
    return "Modulation Depth\n\nAdjust the depth of the internal modulation applied to " + targetName.trim()
           + ". Setting this to 0% will enable manual control with no modulation.";
}
