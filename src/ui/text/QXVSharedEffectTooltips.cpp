/*
 * Defines the tooltip texts shared by every effect panel, plus one function that builds a
 * modulation-depth tip on request. The constants are built once at static initialisation; symbols
 * such as BulletPoint, DegreesSymbol and PlusMinusSign come from QXVSpecialCharacters and are
 * joined into the literals.
 */
#include "QXVSharedEffectTooltips.h"

#include "frame/QXVSharedDefines.h"

namespace QXVSharedEffectTooltips
{
using namespace QXVSpecialCharacters;

const juce::String EffectInputGain = "Input Gain\n\nAdjust the gain being sent into the effect.";

const juce::String EffectOutputGain =
    "Output Gain\n\nAdjust the gain at the very end of the effect's processing chain. This can be useful for "
    "compensating for gain changes or creative effects.";

const juce::String EffectDryWet =
    "Dry Wet\n\nAdjust the balance between the processed wet\nsignal and the unprocessed dry signal.";

const juce::String EffectInputSend =
    "Input Send Mode\n\nWhen active, the Input gain will only affect the signal that is being sent into the effect, "
    "leaving the dry signal unaffected.\n\nTry combining this with automation or modulation to send only certain "
    "parts of your input through the effect.";

// Continuation lines here start with three literal spaces, and the bullets name the limiter's Off,
// Purple and Orange settings.
const juce::String SoftClipLimiterButton =
    "Soft Clip Limiter\n\nEnable a soft clipping \"glue\" limiter that prevents output levels above 0 dB:\n\n"
    + BulletPoint + " Off: The limiter is disabled.\n\n"
    + BulletPoint + " Purple: Gentle limiting and saturation. This style is useful \n   for preventing overs while "
                    "maintaining a smoother sound.\n\n"
    + BulletPoint + " Orange: Punchy soft clipping. This style is great for more \n   aggressive sounds.";

const juce::String ModBypass = "Modulation Bypass";

// The angles 0, ±180 and 90 are written as numbers joined with DegreesSymbol and PlusMinusSign.
const juce::String ModStereoOffset =
    "Stereo Offset\n\nSet the phase offset between the stereo outputs of the LFO.\n\nA phase shift of 0" + DegreesSymbol
    + " will result in a mono signal, while a phase shift of " + PlusMinusSign + " 180" + DegreesSymbol
    + " will produce perfectly out-of-phase waveforms. A 90" + DegreesSymbol
    + " offset is often desired resulting in a \"quadrature\" phase.";

const juce::String ModStereoRandom =
    "Stereo Randomize\n\nWhen active, separate randomization will be applied to each of the LFO's stereo channels, "
    "resulting in a wider effect.";

// Built fresh on each call. The name is trimmed, so " Frequency " gives "...applied to Frequency.
// Setting this to 0%...", with no stray space before the full stop.
juce::String getModDepthTooltip (const juce::String& targetName)
{
    return "Modulation Depth\n\nAdjust the depth of the internal modulation applied to " + targetName.trim()
           + ". Setting this to 0% will enable manual control with no modulation.";
}
} // namespace QXVSharedEffectTooltips
