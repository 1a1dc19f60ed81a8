/*
 * Paints a circular button. resized builds the ellipse outline and shares it with the shadow, so
 * paint fills nothing until resized has run. paint fills the ellipse with a diagonal gradient,
 * strokes it by state and centres the icon. All four state colours are set to the same value.
 */
#include "QXVBS_NeumorphicSVG.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicSVG::QXVBS_NeumorphicSVG (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (10);
    _setColours (Colors::MONO_000, Colors::MONO_000, Colors::MONO_000, Colors::MONO_000);
}

void QXVBS_NeumorphicSVG::resized()
{
    mOutline.clear();
    mOutline.addEllipse (0.5f, 0.5f, (float) juce::jmax (0, _width() - 1), (float) juce::jmax (0, _height() - 1));
    shadow->setCustomPath (mOutline);
}

void QXVBS_NeumorphicSVG::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const juce::Point<float> p (1.0f, 1.0f), q ((float) (_width() - 2), (float) (_height() - 2));
    const bool on = _isOn();

    g.setGradientFill (on ? _gradient (Colors::BLUE_300, p, Colors::PURPS_200, q) : _gradient (Colors::MONO_700, p, Colors::MONO_800, q));
    g.fillPath (mOutline);

    // Only the on state without hover strokes with a gradient. The other three combinations use a
    // solid colour.
    if (on && ! isMouseOver)
        g.setGradientFill (_gradient (Colors::PURPS_200, p, Colors::PURPS_400, q));
    else
        g.setColour (on ? Colors::MONO_100 : (isMouseOver ? Colors::PURPS_200 : Colors::MONO_900));
    _stroke (g, mOutline);

    icon.setColour (_getStateColour (isMouseOver), false);
    _paintIconCentred (g, icon, { (float) (_width() / 2), (float) (_height() / 2) });
}
