/*
 * Paints one of two icons centred in the button: icon while off and secondIcon while on. The icon
 * is coloured from four state colours, and a press overrides them.
 */
#include "QXVBS_FlatDualSVG.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatDualSVG::QXVBS_FlatDualSVG (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_100, Colors::MONO_300, Colors::MONO_400, Colors::PURPS_200);
}

juce::Colour QXVBS_FlatDualSVG::getIconColour (bool isMouseOver, bool isButtonDown) const
{
    // A press shows onHoverColour (purple) whether the button is off or on; otherwise the usual
    // state and hover colour applies.
    return isButtonDown ? colours.onHoverColour : _getStateColour (isMouseOver);
}

void QXVBS_FlatDualSVG::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto& shown = _isOn() ? secondIcon : icon;
    shown.setColour (getIconColour (isMouseOver, isButtonDown), false);
    _paintIconCentred (g, shown, { (float) _width() / 2.0f, (float) _height() / 2.0f });
}
