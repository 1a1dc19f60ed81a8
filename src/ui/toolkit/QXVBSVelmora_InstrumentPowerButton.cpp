/*
 * Paints an instrument power switch. Under the mouse a diagonal dark gradient fills a rectangle
 * whose top-left corner may be rounded. An icon and a small caption are then drawn in one colour,
 * chosen by the on state and hover.
 */
#include "QXVBSVelmora_InstrumentPowerButton.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_InstrumentPowerButton::QXVBSVelmora_InstrumentPowerButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_400, Colors::MONO_400, Colors::PURPS_200, Colors::PURPS_100);
}

void QXVBSVelmora_InstrumentPowerButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    // getBounds is in parent coordinates, whereas the rectangle below only takes its size from it
    // and starts at the origin.
    const auto bounds = button->getBounds().toFloat();
    if (isMouseOver)
    {
        // The gradient runs across the button's place in its parent.
        g.setGradientFill (_gradient (Colors::MONO_700, bounds.getBottomRight(), Colors::MONO_800, bounds.getTopLeft()));
        // Only the corner flagged by mRoundTopLeft is rounded, with a radius of 7; when the flag
        // is off the radius is 0 as well.
        g.fillPath (QXVButtonStyleHelpers::makeRectangle ({ bounds.getWidth(), bounds.getHeight() }, mRoundTopLeft ? 7.0f : 0.0f,
                                                          mRoundTopLeft, false, false, false));
    }

    // One colour, picked from the four set in the constructor by the on state and hover, drives
    // icon, caption and text colour alike.
    const auto colour = _getStateColour (isMouseOver);
    icon.setColour (colour, false);
    g.setColour (colour);
    g.setFont (Fonts::INTERTEXT_SM);
    // Caption and icon use fixed coordinates, so they do not move with the button size: the
    // caption starts at x = 22, right of the icon centred at x = 11.
    _drawText (g, button->getButtonText(), { 22, 6, 60, 9 }, juce::Justification::centredLeft);
    _paintIconCentred (g, icon, { 11.0f, 10.5f });
}
