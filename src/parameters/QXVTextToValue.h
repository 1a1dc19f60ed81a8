#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Converters between a mapping's values and their texts. Each mapping stores three copies of one
// converter: value to text (with or without unit), unit name, and text to value. A converter only
// needs its mapping's range.
//
// Text that names no value (no number, no known division, note or shape) reads as NaN: the
// parameter then keeps its current value rather than jumping to the start of the range.
class QXVTextToValueBase
{
public:
    // Reads a leading decimal number (blanks, sign, digits, point, exponent); ignores what follows.
    static std::optional<double> readNumber (const juce::String& text);

    // Half away from zero, printed without a decimal point.
    static juce::String rounded (double value);

    static const float NO_VALUE;
};

class QXVTextToValue_Hz : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_Hz (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

class QXVTextToValue_Decibel : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_Decibel (juce::NormalisableRange<double> range);
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
    float mMinusInfinityThreshold;
};

class QXVTextToValue_Percent : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_Percent (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Percent of the way from the range's start to its end.
class QXVTextToValue_PercentScaled : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_PercentScaled (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Cycles shown as degrees (0.5 = 180°).
class QXVTextToValue_Degrees : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_Degrees (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Seconds, shown in milliseconds below one second.
class QXVTextToValue_Time : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_Time (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Signed ratio steps: 3 is "4", -7 is "1/8", 0 is "1".
class QXVTextToValue_FreqRatio : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_FreqRatio (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    bool _isWholeSteps() const { return mRange.interval == 1.0; }
    juce::NormalisableRange<double> mRange;
};

class QXVTextToValue_LFOShapes : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_LFOShapes (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Signed MIDI-note steps: 0 is "0", n > 0 is note n - 1, n < 0 is "-" and note -1 - n.
class QXVTextToValue_NoteNameToMidiNoteBipolar : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_NoteNameToMidiNoteBipolar (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Index into the 57 signed divisions.
class QXVTextToValue_SyncRateBipolar : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_SyncRateBipolar (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// Index into the divisions, longest first.
class QXVTextToValue_SyncRateInverted : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_SyncRateInverted (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};

// 0 for no time, n for the division n - 1 counted from the shortest.
class QXVTextToValue_SyncRateZeroStart : public QXVTextToValueBase
{
public:
    explicit QXVTextToValue_SyncRateZeroStart (juce::NormalisableRange<double> range) : mRange (std::move (range)) {}
    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    float operator() (const juce::String& text) const;

private:
    juce::NormalisableRange<double> mRange;
};
