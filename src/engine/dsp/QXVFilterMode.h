#pragma once

// The filter modes shared by the biquad, the multi-filter, the state-variable filter and the
// variable band-pass. The numbers are stored in presets and passed between blocks: keep them.
enum QXVFilterMode : int
{
    LowPass = 0,
    BandPassPeakQ = 1,
    HighPass = 2,
    Notch = 3,
    Peak = 4,
    LowShelf = 5,
    HighShelf = 6,
    BandPass = 7,
    AllPass = 8,
    FirstOrderLowPass = 9,
    FirstOrderHighPass = 10,
    FirstOrderAllPass = 11,
    NumModes = 12
};
