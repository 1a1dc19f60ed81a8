/*
 * Paints one centred icon, using a yellow pair for the on state and the on-hover colour while
 * pressed.
 */
#include "QXVBS_FlatSVGAlt.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatSVGAlt::QXVBS_FlatSVGAlt (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_100, Colors::MONO_300, Colors::YELLOW_100, Colors::YELLOW_200);
}

juce::Colour QXVBS_FlatSVGAlt::getIconColour (bool isMouseOver, bool isButtonDown) const
{
    // While pressed, the icon takes onHoverColour (YELLOW_200) in either state; otherwise it takes
    // the usual state colour.
    return isButtonDown ? colours.onHoverColour : _getStateColour (isMouseOver);
}

void QXVBS_FlatSVGAlt::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    icon.setColour (getIconColour (isMouseOver, isButtonDown), false);
    _paintIconCentred (g, icon, { (float) _width() / 2.0f, (float) _height() / 2.0f });
}
