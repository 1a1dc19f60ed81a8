/*
 * Paints a fully rounded pill. resized builds the outline with a radius of half the height and
 * hands it to the shadow. paint fills the pill with getFill, strokes it by state, and draws the
 * text centred in a single colour.
 */
#include "QXVBS_NeumorphicText.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicText::QXVBS_NeumorphicText (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (10);
    font = Fonts::INTERTEXT_SM;
}

void QXVBS_NeumorphicText::resized()
{
    const auto w = (float) juce::jmax (0, _width() - 1);
    const auto h = (float) juce::jmax (0, _height() - 1);
    mOutline.clear();
    mOutline.addRoundedRectangle (0.5f, 0.5f, w, h, h / 2.0f, h / 2.0f, true, true, true, true);
    shadow->setCustomPath (mOutline);
}

// Hover is ignored here, so only the stroke reacts to it. The pressed gradient runs the on colours
// in the opposite direction. The off fill is a vertical grey gradient down the middle column.
juce::ColourGradient QXVBS_NeumorphicText::getFill (bool, bool isButtonDown) const
{
    const auto w = (float) _width(), h = (float) _height();
    const juce::Point<float> corner (2.0f, 2.0f), opposite (w - 4.0f, h - 4.0f);
    if (isButtonDown)
        return _gradient (Colors::PURPS_200, corner, Colors::BLUE_300, opposite);
    if (_isOn())
        return _gradient (Colors::BLUE_300, corner, Colors::PURPS_200, opposite);
    const auto mid = (float) (_width() / 2);
    return _gradient (Colors::MONO_600, { mid, 0.0f }, Colors::MONO_700, { mid, h });
}

void QXVBS_NeumorphicText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) _width(), h = (float) _height();
    const auto mid = (float) (_width() / 2);

    g.setGradientFill (getFill (isMouseOver, isButtonDown));
    g.fillPath (mOutline);

    // Pressed is checked before the on state, so a pressed button strokes the same whether on or
    // off. The final branch is the on state without hover.
    if (isButtonDown)
        g.setColour (Colors::PURPS_100);
    else if (! _isOn() && isMouseOver)
        g.setColour (Colors::PURPS_200);
    else if (! _isOn())
        g.setGradientFill (_gradient (Colors::MONO_400, { mid, 0.0f }, Colors::MONO_600, { mid, h }));
    else if (isMouseOver)
        g.setColour (Colors::MONO_000);
    else
        g.setGradientFill (_gradient (Colors::PURPS_200, { 2.0f, 2.0f }, Colors::PURPS_400, { w - 4.0f, h - 4.0f }));
    _stroke (g, mOutline);

    g.setColour (Colors::MONO_000);
    g.setFont (font);
    _drawText (g, button->getButtonText(), { 0, 0, _width(), _height() }, juce::Justification::centred);
}
