#pragma once

class QXVParameter;
class QXVParameterGesture;

// Writes from the pad to its parameters, nothing at all when the parameter already holds the value.
// A write made while the pad's drag holds its press joins that drag: the drag opens its gesture on
// the parameter with the first change and closes it at the release, so a host hears one gesture per
// parameter a drag moves; a drag that lost the pad writes nothing. Any other write (a wheel step)
// is a complete gesture of its own (begin, value, end). Message thread.
class QXVXYPadHelpers
{
public:
    // A mapped value: snapped and limited by the current mapping, then normalised and written.
    static void setParameterMappedValue (QXVParameter* parameter, float mappedValue, QXVParameterGesture* drag = nullptr);
    // A normalised value: limited to 0..1 and snapped through the current mapping, then written.
    static void setParameterNormValue (QXVParameter* parameter, float normalisedValue, QXVParameterGesture* drag = nullptr);

    // Equal within float rounding: a difference no larger than the smallest normal float, or than
    // float epsilon times the larger magnitude; values that are not finite compare exactly.
    static bool approximatelyEqual (float a, float b) noexcept;

private:
    static void _write (QXVParameter* parameter, float normalisedValue, QXVParameterGesture* drag);
};
