/*
 * Maps shift frequencies to horizontal positions on the shift display's bipolar axis, and builds
 * the frequency lists behind its grid lines and labels. axisPosition is the one curve that places
 * everything: drawDisplayLine calls it for each line, and callers can place the Hz values from
 * gridLineFrequencies and axisLabels with it too. Those two functions turn each mapping's table
 * entries into Hz. Mapping 0 uses the values as they are, 2 scales them by 0.01, 1 converts note
 * steps, and 3 converts tempo-synced divisions. Only the synced mapping depends on sample rate and
 * tempo.
 */
#include "QXVOrbitoneDisplayHelpers.h"

#include "parameters/QXVMappingHelpers.h"
#include "parameters/QXVTextToValue.h"

#include <limits>

namespace QXVOrbitoneDisplayHelpers
{
// Works on the magnitude and puts the sign back at the end, so both sides of the centre use the
// same curve. The result is not clamped: a magnitude above range lands outside 0..1.
float axisPosition (float hz, float range, float curveExponent) noexcept
{
    const float magnitude = std::abs (hz);
    // A magnitude below the smallest normal float counts as zero. A non-positive range or exponent
    // would break the log formula, so all of these return the centre.
    if (magnitude <= std::numeric_limits<float>::min() || range <= 0.0f || curveExponent <= 0.0f)
        return 0.5f;

    // The curve is 0 at zero and exactly 1 at magnitude == range, because log10(10^k) / k = 1. For
    // example, with k = 2 and hz = range / 2: log10(0.5 * 99 + 1) / 2 = log10(50.5) / 2 ≈ 0.852,
    // so the position is 0.5 + 0.426 ≈ 0.926.
    const float curve = std::log10 (magnitude / range * (std::pow (10.0f, curveExponent) - 1.0f) + 1.0f) / curveExponent;
    return hz > 0.0f ? 0.5f + 0.5f * curve : 0.5f - 0.5f * curve;
}

int drawDisplayLine (juce::Graphics& g, float hz, float range, float curveExponent, juce::Rectangle<int> const& area)
{
    // Each line is a 1-pixel-wide rounded rectangle, centred on its x and spanning the full height
    // of the area.
    const auto lineAt = [&] (float frequency) {
        const float x = (float) area.getX() + (float) area.getWidth() * axisPosition (frequency, range, curveExponent);
        g.fillRoundedRectangle (x - 0.5f, (float) area.getY(), 1.0f, (float) area.getHeight(), 0.5f);
    };

    lineAt (hz);
    // Only a positive hz is mirrored. A zero or negative hz draws a single line, and the return
    // value reports which case happened.
    if (hz > 0.0f)
    {
        lineAt (-hz);
        return 2;
    }
    return 1;
}

void sanitizeHzString (juce::String& text, float hz)
{
    // Zero is shown as a bare "0" with no unit, whatever text the converter produced.
    if (hz == 0.0f)
    {
        text = "0";
        return;
    }

    // The unit is rebuilt, not kept, because both branches below cut the text before it.
    const auto unit = text.contains ("kHz") ? juce::String (" kHz") : juce::String (" Hz");
    // Cuts at the first ".0": "1.00 kHz" becomes "1" + " kHz".
    if (text.contains (".0"))
        text = text.upToFirstOccurrenceOf (".0", false, false) + unit;
    else if (text.contains ("0 ") && text.contains ("."))
        text = text.upToFirstOccurrenceOf ("0 ", false, false) + unit;
}

float noteStepToHz (int step) noexcept
{
    if (step == 0)
        return 0.0f;
    // |step| - 1 is treated as a MIDI note number and converted with A4 = 440 Hz at note 69. For
    // example, step 70 gives note 69 and 440 Hz, and step 1 gives note 0 and about 8.18 Hz. A
    // negative step mirrors the frequency below zero.
    const float hz = 440.0f * std::pow (2.0f, (float) (std::abs (step) - 1 - 69) / 12.0f);
    return step > 0 ? hz : -hz;
}

float syncedDivisionToHz (QXVTimeDivisionBipolar division, double sampleRate, double bpm) noexcept
{
    // The division's length in samples can be negative on the bipolar axis, which yields a
    // negative frequency.
    const double length = QXVMappingHelpers::samples_per_time_division_bipolar (sampleRate, division, bpm);
    // A zero or non-finite length would divide badly, so the frequency falls back to zero (the
    // centre).
    if (std::abs (length) <= std::numeric_limits<double>::min() || ! std::isfinite (length))
        return 0.0f;
    // The rate is one cycle per division length. For example, 48000 samples per second over a
    // 24000-sample division gives 2 Hz.
    return (float) (sampleRate / length);
}

namespace
{
template <typename Entry, typename Convert>
std::vector<float> convertAll (const juce::Array<Entry>& entries, Convert&& convert)
{
    std::vector<float> result;
    // Reserving first means the loop never reallocates, since it adds exactly one value per entry.
    result.reserve ((size_t) entries.size());
    for (int i = 0; i < entries.size(); ++i)
        result.push_back (convert (entries[i]));
    return result;
}
} // namespace

std::vector<float> gridLineFrequencies (int mapping, double sampleRate, double bpm)
{
    switch (mapping)
    {
        // Mapping 0 stores its grid values in Hz already.
        case 0: return convertAll (mFrequency_LineValues, [] (float value) { return value; });
        case 1: return convertAll (mMidiNote_LineValues, noteStepToHz);
        // Mapping 2 shares mapping 0's table, scaled by 0.01, so a 100 Hz entry draws at 1 Hz.
        case 2: return convertAll (mFrequency_LineValues, [] (float value) { return value * 0.01f; });
        case 3:
            return convertAll (mSynced_LineValues,
                               [=] (QXVTimeDivisionBipolar division) { return syncedDivisionToHz (division, sampleRate, bpm); });
        default: return {};
    }
}

std::vector<AxisLabel> axisLabels (int mapping, double sampleRate, double bpm, const juce::NormalisableRange<double>& textRange)
{
    std::vector<AxisLabel> labels;
    // Every label goes through this helper. A zero frequency always reads "0", and only a positive
    // frequency gains a mirrored "-" label. A negative or zero entry is added once.
    const auto add = [&labels] (juce::String text, float hz) {
        if (hz == 0.0f)
            text = "0";
        labels.push_back ({ hz, text });
        if (hz > 0.0f)
            labels.push_back ({ -hz, "-" + text });
    };

    switch (mapping)
    {
        case 0:
        case 2:
        {
            const QXVTextToValue_Hz toText (textRange);
            // Mapping 2 labels its scaled-down frequencies with the same Hz text as mapping 0.
            const float scale = mapping == 0 ? 1.0f : 0.01f;
            for (auto value : mFrequency_TextValues)
            {
                const float hz = value * scale;
                auto text = toText (hz, true);
                sanitizeHzString (text, hz);
                add (text, hz);
            }
            break;
        }
        case 1:
        {
            const QXVTextToValue_NoteNameToMidiNoteBipolar toText (textRange);
            for (auto step : mMidiNote_TextValues)
                add (toText ((float) step, true), noteStepToHz (step));
            break;
        }
        case 3:
        {
            const QXVTextToValue_SyncRateBipolar toText (textRange);
            for (auto division : mSynced_TextValues)
                add (toText ((float) division, false), syncedDivisionToHz (division, sampleRate, bpm));
            break;
        }
        default: break;
    }
    return labels;
}
} // namespace QXVOrbitoneDisplayHelpers
