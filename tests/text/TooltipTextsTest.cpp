// Every tooltip text, byte for byte in UTF-8, and the glyph its warning lines need.

#include "frame/QXVSharedDefines.h"
#include "ui/text/QXVGlobalTooltips.h"
#include "ui/text/QXVMorphingLFOTooltips.h"
#include "ui/text/QXVOrbitoneTooltips.h"
#include "ui/text/QXVSharedEffectTooltips.h"
#include "ui/text/QXVSharedModTooltips.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One row of the table: a qualified name used only to label failures, the string the interface
// shows, and the exact bytes that string must encode to.
struct TooltipCase
{
    // Matches the constant's qualified name, so a failure message says which tooltip differs
    // without the maintainer counting entries.
    const char* name;
    // A reference binds to the constant itself and copies nothing during static initialisation.
    // The test therefore reads each string's value when it runs, after every static object is set
    // up.
    const juce::String& text;
    // Each hex escape is closed off by splitting the literal ("\xE2""\x80"), so a letter or digit
    // after it is not read as part of the escape.
    const char* utf8; // written out byte by byte, independent of the special-character constants
};

// clang-format off
const TooltipCase tooltips[] {
        { "QXVOrbitoneTooltips::FMSource", QXVOrbitoneTooltips::FMSource,
          "FM Source\n\nSelect a signal that will be used to modulate the internal oscillator's frequency.\n\nThese options include different oscillator types, noise, and the input or output signal." },
        { "QXVOrbitoneTooltips::FMRatio", QXVOrbitoneTooltips::FMRatio,
          "FM Ratio\n\nAdjust the FM Source frequency as a ratio of the current Frequency setting." },
        { "QXVOrbitoneTooltips::FMFilter", QXVOrbitoneTooltips::FMFilter,
          "FM Filter\n\nAdjust the amount of low-pass filtering applied to the FM SOURCE." },
        { "QXVOrbitoneTooltips::FMAmount", QXVOrbitoneTooltips::FMAmount,
          "FM Amount\n\nSet the amount of frequency modulation applied to the internal oscillators." },
        { "QXVOrbitoneTooltips::ShiftStyle", QXVOrbitoneTooltips::ShiftStyle,
          "Shift Style\n\n\xE2""\x80""\xA2"" Freq Shift: Adds or subtracts frequencies equally across\n   the spectrum.\n\n\xE2""\x80""\xA2"" Ring Mod: Multiplies the input signal with an internal\n   oscillator, generating sidebands above and below the input\n   frequency, while removing the original signal.\n\n\xE2""\x80""\xA2"" Amp Mod: Similar to Ring Mod, but retains the\n   original signal." },
        { "QXVOrbitoneTooltips::StereoMode", QXVOrbitoneTooltips::StereoMode,
          "Stereo Mode\n\nChoose between stereo and mid-side modes." },
        { "QXVOrbitoneTooltips::ShiftFrequencyMapping", QXVOrbitoneTooltips::ShiftFrequencyMapping,
          "Frequency Range\n\nSelect the range of the Frequency knob.\n\n\xE2""\x80""\xA2"" Fast: Audio rate frequency settings in Hz.\n\n\xE2""\x80""\xA2"" Tuned: Set the frequency using MIDI notes.\n\n\xE2""\x80""\xA2"" Slow: Low frequency settings in Hz.\n\n\xE2""\x80""\xA2"" BPM: Set the frequency using BPM synced values." },
        { "QXVOrbitoneTooltips::ShiftFrequency", QXVOrbitoneTooltips::ShiftFrequency,
          "Frequency\n\nSet the frequency of the internal oscillator based on the current setting. \n\nFor frequency shifting, you'll get clear positive or negative shifts. With ring mod and amp mod, the internal oscillator will start cycling backward when negative." },
        { "QXVOrbitoneTooltips::FrequencySpread", QXVOrbitoneTooltips::FrequencySpread,
          "Frequency Spread\n\nAdjust the relative frequencies of the internal oscillators to create stereo shifting effects.\n\nPositive values gradually increase the right frequency and lower the left frequency. Negative values have the opposite effect." },
        { "QXVOrbitoneTooltips::Stereo", QXVOrbitoneTooltips::Stereo,
          "Stereo Width\n\nAdjust the stereo phase offset of the internal oscillators. This effect is particularly noticeable with slower Frequency settings." },
        { "QXVOrbitoneTooltips::SoftSync", QXVOrbitoneTooltips::SoftSync,
          "Soft Sync\n\nWhen active, the internal oscillator responds to the input signal's polarity, creating unique harmonic distortion, especially at higher Frequency settings." },
        { "QXVOrbitoneTooltips::InvertLeft", QXVOrbitoneTooltips::InvertLeft,
          "Invert Left Frequency" },
        { "QXVOrbitoneTooltips::InvertRight", QXVOrbitoneTooltips::InvertRight,
          "Invert Right Frequency" },
        { "QXVOrbitoneTooltips::FeedbackAmount", QXVOrbitoneTooltips::FeedbackAmount,
          "Feedback Amount\n\nSet the amount of the shifted output signal that will be fed back into the input.\n\nNote that values over 100% can get out of control, depending on the filter settings and input signal." },
        { "QXVOrbitoneTooltips::CrossFeedback", QXVOrbitoneTooltips::CrossFeedback,
          "Cross Feedback\n\nAdjust how much of one stereo channel's feedback is sent into the other channel and vice versa." },
        { "QXVOrbitoneTooltips::FeedbackTime", QXVOrbitoneTooltips::FeedbackTime,
          "Feedback Time\n\nSet the feedback delay time in either seconds or BPM-synced values.\n\nA zero delay time creates precise resonances, while longer times transition from comb filtering to delay effects." },
        { "QXVOrbitoneTooltips::FeedbackTimeSync", QXVOrbitoneTooltips::FeedbackTimeSync,
          "Time Sync\n\nSync the feedback time to the current BPM." },
        { "QXVOrbitoneTooltips::FeedbackFilterBandwidth", QXVOrbitoneTooltips::FeedbackFilterBandwidth,
          "Filter Bandwidth\n\nAdjust the width of the bandpass filter applied to the feedback signal." },
        { "QXVOrbitoneTooltips::FeedbackFilterFrequency", QXVOrbitoneTooltips::FeedbackFilterFrequency,
          "Filter Frequency\n\nSet the center frequency for the bandpass filter applied to the feedback signal." },
        { "QXVSharedEffectTooltips::EffectInputGain", QXVSharedEffectTooltips::EffectInputGain,
          "Input Gain\n\nAdjust the gain being sent into the effect." },
        { "QXVSharedEffectTooltips::EffectOutputGain", QXVSharedEffectTooltips::EffectOutputGain,
          "Output Gain\n\nAdjust the gain at the very end of the effect's processing chain. This can be useful for compensating for gain changes or creative effects." },
        { "QXVSharedEffectTooltips::EffectDryWet", QXVSharedEffectTooltips::EffectDryWet,
          "Dry Wet\n\nAdjust the balance between the processed wet\nsignal and the unprocessed dry signal." },
        { "QXVSharedEffectTooltips::EffectInputSend", QXVSharedEffectTooltips::EffectInputSend,
          "Input Send Mode\n\nWhen active, the Input gain will only affect the signal that is being sent into the effect, leaving the dry signal unaffected.\n\nTry combining this with automation or modulation to send only certain parts of your input through the effect." },
        { "QXVSharedEffectTooltips::SoftClipLimiterButton", QXVSharedEffectTooltips::SoftClipLimiterButton,
          "Soft Clip Limiter\n\nEnable a soft clipping \"glue\" limiter that prevents output levels above 0 dB:\n\n\xE2""\x80""\xA2"" Off: The limiter is disabled.\n\n\xE2""\x80""\xA2"" Purple: Gentle limiting and saturation. This style is useful \n   for preventing overs while maintaining a smoother sound.\n\n\xE2""\x80""\xA2"" Orange: Punchy soft clipping. This style is great for more \n   aggressive sounds." },
        { "QXVSharedEffectTooltips::ModBypass", QXVSharedEffectTooltips::ModBypass,
          "Modulation Bypass" },
        { "QXVSharedEffectTooltips::ModStereoOffset", QXVSharedEffectTooltips::ModStereoOffset,
          "Stereo Offset\n\nSet the phase offset between the stereo outputs of the LFO.\n\nA phase shift of 0\xC2""\xB0"" will result in a mono signal, while a phase shift of \xC2""\xB1"" 180\xC2""\xB0"" will produce perfectly out-of-phase waveforms. A 90\xC2""\xB0"" offset is often desired resulting in a \"quadrature\" phase." },
        { "QXVSharedEffectTooltips::ModStereoRandom", QXVSharedEffectTooltips::ModStereoRandom,
          "Stereo Randomize\n\nWhen active, separate randomization will be applied to each of the LFO's stereo channels, resulting in a wider effect." },
        { "QXVMorphingLFOTooltips::Rate", QXVMorphingLFOTooltips::Rate,
          "LFO Rate\n\nAdjust the LFO Rate." },
        { "QXVMorphingLFOTooltips::RateSync", QXVMorphingLFOTooltips::RateSync,
          "Rate Sync\n\nEnable BPM sync for the LFO Rate." },
        { "QXVMorphingLFOTooltips::Shape", QXVMorphingLFOTooltips::Shape,
          "LFO Shape\n\nChoose from sine, triangle, downward ramp, or square LFO shapes.\n\nWith Snap off, these shapes can be continuously morphed." },
        { "QXVMorphingLFOTooltips::Snap", QXVMorphingLFOTooltips::Snap,
          "Shape Snap\n\nEnable snapping between LFO shapes.\n\nWhen disabled, the LFO shapes are continuously morphed." },
        { "QXVMorphingLFOTooltips::Randomize", QXVMorphingLFOTooltips::Randomize,
          "LFO Randomize\n\nAdjust the amount of LFO randomization.\n\nNote that each waveform randomizes in a unique way." },
        { "QXVGlobalTooltips::SavePreset", QXVGlobalTooltips::SavePreset,
          "Save Preset\n\nSave the current settings as a preset in the User folder." },
        { "QXVGlobalTooltips::SaveSubPreset", QXVGlobalTooltips::SaveSubPreset,
          "Save Subpreset\n\nSave the current settings as a subpreset in the User folder." },
        { "QXVGlobalTooltips::RandomPreset", QXVGlobalTooltips::RandomPreset,
          "Random Preset\n\nRandomly select a preset from the entire preset library.\n\n\xEE""\x84""\xB1"" Be sure to save your current preset before randomizing." },
        { "QXVGlobalTooltips::RandomSubPreset", QXVGlobalTooltips::RandomSubPreset,
          "Random Subpreset\n\nRandomly select a preset from the effect's preset library.\n\n\xEE""\x84""\xB1"" Be sure to save your current preset before randomizing." },
        { "QXVGlobalTooltips::TooltipMode", QXVGlobalTooltips::TooltipMode,
          "Tooltip Mode\n\nWhen active, hovering over a control will display its tooltip." },
        { "QXVSharedModTooltips::ModConnectionDropdown", QXVSharedModTooltips::ModConnectionDropdown,
          "View Modulation Connections" },
        { "QXVSharedModTooltips::ModSliderDepth", QXVSharedModTooltips::ModSliderDepth,
          "Modulation Slider\n\nAdjust how much modulation is applied to the parameter by dragging the circular slider.\n\nRight-click to show options for bipolar modulation and update the modulation assignment.\n\nDrop another modulator onto this slider to modulate its depth.\n\nDepth modulation is the process of using a second modulator to affect the level of the first modulator. So, if you assign an LFO to a parameter and then drop a Macro onto the modulation slider, the Macro will now control how much modulation the LFO applies to the parameter.\n" },
        { "QXVSharedModTooltips::ModSliderDepthMod", QXVSharedModTooltips::ModSliderDepthMod,
          "Depth Modulation Slider\n\nAdjust the amount of depth modulation being applied to the primary modulator by dragging the circular slider.\n\nDepth modulation is the process of using a second modulator to affect the level of the first modulator. So, if you assign an LFO to a parameter and then drop a Macro onto the modulation slider, the Macro will now control how much modulation the LFO applies to the parameter.\n\nTo adjust the original modulation as if there were no depth modulation assigned, hold down the shift key and drag the modulation slider.\n\nRight-click to show options for bipolar modulation and update the modulation assignment." },
};
// clang-format on

TEST (TooltipTexts, EveryTextByteForByte)
{
    // Guards the table itself: adding or dropping an entry means changing this count. The ASSERT
    // stops the test before it compares a table of unexpected size.
    ASSERT_EQ (std::size (tooltips), 40u);
    // toStdString gives the String's UTF-8 form, so each comparison is byte for byte against the
    // literal. EXPECT rather than ASSERT reports every mismatching tooltip in one run, each tagged
    // with its name.
    for (const auto& entry : tooltips)
        EXPECT_EQ (entry.text.toStdString(), std::string (entry.utf8)) << entry.name;
}

// Pins the shared special-character constants to single code points, independently of the escaped
// bytes the table above uses for the same texts.
TEST (TooltipTexts, SpecialCharactersAreTheirCodePoints)
{
    // Binds each constant by reference, like the table, so the constants' run-time values are
    // checked.
    struct Case
    {
        const juce::String& character;
        // The expected value as a Unicode code point, compared with the String's first character.
        juce::juce_wchar codePoint;
    };
    // The warning icon's code point lies in Unicode's private-use area, which assigns it no
    // standard meaning. Whether it draws at all depends on the face, and the last test checks
    // that.
    const Case cases[] { { QXVSpecialCharacters::BulletPoint, 0x2022 },
                         { QXVSpecialCharacters::DegreesSymbol, 0x00B0 },
                         { QXVSpecialCharacters::PlusMinusSign, 0x00B1 },
                         { QXVSpecialCharacters::WarningIcon, 0xE131 } };
    // Each constant is checked separately, so a wrong length in one stops the test before it reads
    // that constant's first character.
    for (const auto& c : cases)
    {
        // The length check makes the next comparison cover the whole constant and not just its
        // first character. A constant of two characters would otherwise pass.
        ASSERT_EQ (c.character.length(), 1);
        // juce::String's operator[] yields a whole code point, so this compares characters, not
        // UTF-8 bytes.
        EXPECT_EQ (c.character[0], c.codePoint);
    }
    // Indent is three plain spaces, compared as a string. The tooltips in the table that continue
    // a bulleted line after a line break start that line with exactly three spaces.
    EXPECT_EQ (QXVSpecialCharacters::Indent, juce::String ("   "));
}

// Checks that both random-preset tooltips end in the same line, that this line starts with the
// warning icon, and that the bundled INTER_SEMIBOLD face shapes that icon as one glyph with ink
// and width.
TEST (TooltipTexts, WarningLineHasItsGlyphInTheTooltipFace)
{
    // The warning line both random-preset tips end in starts with the private-use sign, which
    // only our embedded copy of the face carries.
    const auto warningLine = QXVGlobalTooltips::RandomPreset.fromLastOccurrenceOf ("\n", false, false);
    // fromLastOccurrenceOf with includeSubString false returns the text after the final line
    // break. For both table entries that is the warning sentence, so the two must agree.
    ASSERT_EQ (warningLine, QXVGlobalTooltips::RandomSubPreset.fromLastOccurrenceOf ("\n", false, false));
    // Ties the warning line to the 0xE131 constant checked in the previous test.
    ASSERT_EQ (warningLine[0], (juce::juce_wchar) 0xE131);

    const auto inter = QXVInterfaceDefines::Fonts::INTER_SEMIBOLD.get();
    // getGlyphPositions fills one glyph index per glyph and one more x offset than glyphs, the
    // last offset marking the end of the run.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Only the first character is shaped, so the count checked below shows whether the face turned
    // the icon into exactly one glyph.
    inter->getGlyphPositions (warningLine.substring (0, 1), glyphs, offsets);
    // ASSERT, since the outline lookup below indexes glyphs[0] and the advance check reads
    // offsets[1].
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path sign;
    // The lookup must succeed and the path must hold ink: a glyph such as a space has an outline
    // entry but an empty path.
    ASSERT_TRUE (inter->getOutlineForGlyph (glyphs[0], sign));
    // An empty outline would leave a blank where the icon should be, even though a glyph was
    // found.
    EXPECT_FALSE (sign.isEmpty());
    // offsets[1] is the end of the single glyph, so a positive value means the icon takes
    // horizontal room and the text after it does not overlap it.
    EXPECT_GT (offsets[1], 0.0f);
}
} // namespace
