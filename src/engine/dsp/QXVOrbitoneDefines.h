#pragma once

// The shifter core's shift styles, FM sources and fixed amounts.
namespace QXVOrbitoneDefines
{
enum ShiftStyle : int
{
    FrequencyShift = 0,
    RingModulation = 1,
    AmplitudeModulation = 2,
    NoStyleYet = 3
};

enum FMSource : int
{
    SineSource = 0,
    EvenSource = 1,
    DirtySource = 2,
    NoiseSource = 3,
    InputSource = 4,
    OutputSource = 5,
    SidechainSource = 6
};

constexpr float DELAY_SMOOTHING_SECONDS = 0.05f;
constexpr float SIGNAL_SOURCE_GAIN = 4.0f;
constexpr float SATURATION_CLIP = 3.0f;
constexpr float FREQUENCY_CURVE_EXPONENT = 2.0f;
} // namespace QXVOrbitoneDefines
