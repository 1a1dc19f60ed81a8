/*
 * Paints one centred icon in a colour chosen by the on state and hover from the four colours set
 * in the constructor.
 */
#include "QXVBS_FlatSVG.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatSVG::QXVBS_FlatSVG (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_000, Colors::MONO_300, Colors::MONO_400, Colors::PURPS_200);
}

juce::Colour QXVBS_FlatSVG::getIconColour (bool isMouseOver, bool) const
{
    // isButtonDown is ignored, so only the on state and hover choose the colour.
    return _getStateColour (isMouseOver);
}

void QXVBS_FlatSVG::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    icon.setColour (getIconColour (isMouseOver, isButtonDown), false);
    _paintIconCentred (g, icon, { (float) _width() / 2.0f, (float) _height() / 2.0f });
}
