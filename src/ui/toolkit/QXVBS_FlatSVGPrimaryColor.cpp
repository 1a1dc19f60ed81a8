/*
 * Paints the icon alone, centred with no background, and recolours it on every paint from
 * getIconColour.
 */
#include "QXVBS_FlatSVGPrimaryColor.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatSVGPrimaryColor::QXVBS_FlatSVGPrimaryColor (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint) {}

// Pressed is checked first, so it wins whether the button is on or off. Otherwise hover switches
// between a pair of greys while on and a pair of purples while off.
juce::Colour QXVBS_FlatSVGPrimaryColor::getIconColour (bool isMouseOver, bool isButtonDown) const
{
    if (isButtonDown)
        return Colors::MONO_000;
    if (_isOn())
        return isMouseOver ? Colors::MONO_000 : Colors::MONO_400;
    return isMouseOver ? Colors::PURPS_200 : Colors::PURPS_100;
}

void QXVBS_FlatSVGPrimaryColor::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    icon.setColour (getIconColour (isMouseOver, isButtonDown), false);
    _paintIconCentred (g, icon, { (float) (_width() / 2), (float) (_height() / 2) });
}
