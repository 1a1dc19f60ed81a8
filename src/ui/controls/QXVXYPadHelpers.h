#pragma once

class QXVParameter;

// Writes from the pad to its parameters: each a complete host gesture (begin, value, end), and
// nothing at all when the parameter already holds the value. Message thread.
class QXVXYPadHelpers
{
public:
    // A mapped value: snapped and limited by the current mapping, then normalised and written.
    static void setParameterMappedValue (QXVParameter* parameter, float mappedValue);
    // A normalised value: limited to 0..1 and snapped through the current mapping, then written.
    static void setParameterNormValue (QXVParameter* parameter, float normalisedValue);

    // Equal within float rounding: a difference no larger than the smallest normal float, or than
    // float epsilon times the larger magnitude; values that are not finite compare exactly.
    static bool approximatelyEqual (float a, float b) noexcept;

private:
    static void _write (QXVParameter* parameter, float normalisedValue);
};
