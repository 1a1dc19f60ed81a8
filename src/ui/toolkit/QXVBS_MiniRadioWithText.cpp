/*
 * Paints a 6-pixel radio dot and the button text left-aligned from x 12. The dot is filled only
 * while on but always outlined, both in the state colour.
 */
#include "QXVBS_MiniRadioWithText.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_MiniRadioWithText::QXVBS_MiniRadioWithText (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_000, Colors::MONO_200, Colors::PURPS_200, Colors::PURPS_100);
    font = Fonts::INTERTEXT_SM;
}

void QXVBS_MiniRadioWithText::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto colour = _getStateColour (isMouseOver);
    // Integer halving centres the dot vertically: h 20 gives y 7, so the dot spans 7 to 13 around
    // 10.
    const juce::Rectangle<float> dot (1.0f, (float) (h / 2 - 3), 6.0f, 6.0f);

    g.setColour (colour);
    if (_isOn())
        g.fillEllipse (dot);
    g.drawEllipse (dot, 1.0f);

    g.setFont (font);
    _drawText (g, button->getButtonText(), { 12, 0, w - 12, h }, juce::Justification::centredLeft);
}
