/*
 * Defines the tooltip texts of the effect's own controls as constant strings built at static
 * initialisation. Most are a title, a blank line and a description; the list-style texts join
 * BulletPoint and Indent from QXVSpecialCharacters into the literals, and a few are a bare title.
 */
#include "QXVOrbitoneTooltips.h"

#include "frame/QXVSharedDefines.h"

namespace QXVOrbitoneTooltips
{
using namespace QXVSpecialCharacters;

const juce::String FMSource =
    "FM Source\n\nSelect a signal that will be used to modulate the internal oscillator's frequency.\n\nThese options "
    "include different oscillator types, noise, and the input or output signal.";

const juce::String FMRatio = "FM Ratio\n\nAdjust the FM Source frequency as a ratio of the current Frequency setting.";

const juce::String FMFilter = "FM Filter\n\nAdjust the amount of low-pass filtering applied to the FM SOURCE.";

const juce::String FMAmount = "FM Amount\n\nSet the amount of frequency modulation applied to the internal oscillators.";

// Line breaks are fixed in the text; each line that continues a bullet's description starts with
// Indent.
const juce::String ShiftStyle =
    "Shift Style\n\n"
    + BulletPoint + " Freq Shift: Adds or subtracts frequencies equally across\n" + Indent + "the spectrum.\n\n"
    + BulletPoint + " Ring Mod: Multiplies the input signal with an internal\n" + Indent
    + "oscillator, generating sidebands above and below the input\n" + Indent
    + "frequency, while removing the original signal.\n\n"
    + BulletPoint + " Amp Mod: Similar to Ring Mod, but retains the\n" + Indent + "original signal.";

const juce::String StereoMode = "Stereo Mode\n\nChoose between stereo and mid-side modes.";

// Lists the four mappings in the order Fast, Tuned, Slow and BPM, saying only what each range is
// set in and giving no limits.
const juce::String ShiftFrequencyMapping =
    "Frequency Range\n\nSelect the range of the Frequency knob.\n\n"
    + BulletPoint + " Fast: Audio rate frequency settings in Hz.\n\n"
    + BulletPoint + " Tuned: Set the frequency using MIDI notes.\n\n"
    + BulletPoint + " Slow: Low frequency settings in Hz.\n\n"
    + BulletPoint + " BPM: Set the frequency using BPM synced values.";

const juce::String ShiftFrequency =
    "Frequency\n\nSet the frequency of the internal oscillator based on the current setting. \n\nFor frequency "
    "shifting, you'll get clear positive or negative shifts. With ring mod and amp mod, the internal oscillator will "
    "start cycling backward when negative.";

const juce::String FrequencySpread =
    "Frequency Spread\n\nAdjust the relative frequencies of the internal oscillators to create stereo shifting "
    "effects.\n\nPositive values gradually increase the right frequency and lower the left frequency. Negative values "
    "have the opposite effect.";

const juce::String Stereo =
    "Stereo Width\n\nAdjust the stereo phase offset of the internal oscillators. This effect is particularly "
    "noticeable with slower Frequency settings.";

const juce::String SoftSync =
    "Soft Sync\n\nWhen active, the internal oscillator responds to the input signal's polarity, creating unique "
    "harmonic distortion, especially at higher Frequency settings.";

// InvertLeft and InvertRight are titles only, with no blank line or description.
const juce::String InvertLeft = "Invert Left Frequency";

const juce::String InvertRight = "Invert Right Frequency";

// Two paragraphs: what is fed back, then a caution about values over 100%.
const juce::String FeedbackAmount =
    "Feedback Amount\n\nSet the amount of the shifted output signal that will be fed back into the input.\n\nNote "
    "that values over 100% can get out of control, depending on the filter settings and input signal.";

const juce::String CrossFeedback =
    "Cross Feedback\n\nAdjust how much of one stereo channel's feedback is sent into the other channel and vice versa.";

// Covers both units of the time, seconds and synced values; switching between them is the
// FeedbackTimeSync toggle below.
const juce::String FeedbackTime =
    "Feedback Time\n\nSet the feedback delay time in either seconds or BPM-synced values.\n\nA zero delay time "
    "creates precise resonances, while longer times transition from comb filtering to delay effects.";

const juce::String FeedbackTimeSync = "Time Sync\n\nSync the feedback time to the current BPM.";

// The two filter texts share the subject "the bandpass filter applied to the feedback signal", one
// for its width and one for its centre.
const juce::String FeedbackFilterBandwidth =
    "Filter Bandwidth\n\nAdjust the width of the bandpass filter applied to the feedback signal.";

const juce::String FeedbackFilterFrequency =
    "Filter Frequency\n\nSet the center frequency for the bandpass filter applied to the feedback signal.";
} // namespace QXVOrbitoneTooltips
