#pragma once

// The look of a knob container: six rotary faces (0..5) and eight linear sliders (6..13). Each value
// selects the layer group that paints the knob and gives the container its size and label layout.
enum QXVParameterKnobStyle : int
{
    MacroSmall = 0,
    MacroLarge = 1,
    MacroMini = 2,
    Gear = 3,
    LightSteelMini = 4,
    DarkSteelMini = 5,
    SliderHorizontalSmall = 6,
    SliderVerticalSmall = 7,
    SliderVerticalMini = 8,
    SliderHorizontalLarge = 9,
    SliderHorizontalMeterLarge = 10,
    SliderVerticalMeterLarge = 11,
    SliderHorizontalTiny = 12,
    SliderHorizontalDryWet = 13,
    NumKnobStyles = 14
};
