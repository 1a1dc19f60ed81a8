#pragma once

#include <juce_graphics/juce_graphics.h>

// The program's named colours: plain constants. They sit with the shared definitions, below
// everything that picks a colour, the models as well as the interface (the modulation manager
// chooses the colours its connections are drawn in).
namespace QXVInterfaceDefines
{
namespace Colors
{
// Within a family the lower step is the lighter shade.
inline const juce::Colour MONO_000 { 0xFFF2F2F5 };
inline const juce::Colour MONO_100 { 0xFFE4E4EB };
inline const juce::Colour MONO_200 { 0xFFC9C9D2 };
inline const juce::Colour MONO_300 { 0xFFA6AEC0 };
inline const juce::Colour MONO_400 { 0xFF6F788A };
inline const juce::Colour MONO_500 { 0xFF4E5765 };
inline const juce::Colour MONO_600 { 0xFF434C5A };
inline const juce::Colour MONO_700 { 0xFF353D47 };
inline const juce::Colour MONO_800 { 0xFF282C33 };
inline const juce::Colour MONO_900 { 0xFF1C1F24 };
inline const juce::Colour MONO_1000 { 0xFF131619 };
inline const juce::Colour PURPS_100 { 0xFFA68BFA };
inline const juce::Colour PURPS_200 { 0xFF8D7AFF };
inline const juce::Colour PURPS_300 { 0xFF6D29D9 };
inline const juce::Colour PURPS_400 { 0xFF541DAA };
inline const juce::Colour YELLOW_100 { 0xFFFBCB15 };
inline const juce::Colour YELLOW_200 { 0xFFA78500 };
inline const juce::Colour ORANGE_100 { 0xFFFFA42E };
inline const juce::Colour ORANGE_200 { 0xFFE9680A };
inline const juce::Colour ORANGE_300 { 0xFFB67520 };
inline const juce::Colour ORANGE_400 { 0xFF885818 };
inline const juce::Colour BLUE_100 { 0xFF57A7E1 };
inline const juce::Colour BLUE_200 { 0xFF3676D4 };
inline const juce::Colour BLUE_300 { 0xFF665CEA };
inline const juce::Colour BLUE_400 { 0xFF3A4D97 };
inline const juce::Colour TEAL_100 { 0xFF72E0E7 };
inline const juce::Colour TEAL_200 { 0xFF0DCBE0 };
inline const juce::Colour TEAL_300 { 0xFF00939E };
inline const juce::Colour TEAL_400 { 0xFF01666E };
inline const juce::Colour PINK_100 { 0xFFE69EFF };
inline const juce::Colour PINK_200 { 0xFFBF85D5 };
inline const juce::Colour PINK_300 { 0xFF9D55B6 };
inline const juce::Colour PINK_400 { 0xFF6B3B7B };
inline const juce::Colour RED_100 { 0xFFFF4647 };
inline const juce::Colour RED_200 { 0xFFB63232 };
inline const juce::Colour GREEN_100 { 0xFF22D47E };
inline const juce::Colour GREEN_200 { 0xFF359566 };
inline const juce::Colour BLACK { 0xFF000000 };
inline const juce::Colour WHITE { 0xFFFFFFFF };

// The shade one step lighter within the colour's family, keeping the argument's alpha. The
// lightest shade of a family, and any colour outside the families, come back unchanged.
juce::Colour getLighterShade (juce::Colour colour);
} // namespace Colors
} // namespace QXVInterfaceDefines
