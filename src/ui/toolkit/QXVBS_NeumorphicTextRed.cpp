/*
 * Paints a half-inset pill built in resized and shared with the shadow. It uses red and orange
 * while on and greys while off, with the text centred on top. The pressed flag is ignored.
 */
#include "QXVBS_NeumorphicTextRed.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicTextRed::QXVBS_NeumorphicTextRed (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (10);
}

void QXVBS_NeumorphicTextRed::resized()
{
    mOutline = QXVButtonStyleHelpers::makeHalfInsetPill (_width(), _height());
    shadow->setCustomPath (mOutline);
}

void QXVBS_NeumorphicTextRed::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto mid = (float) (w / 2);
    const juce::Point<float> top (mid, 0.0f), bottom (mid, (float) h);
    const juce::Point<float> corner (2.0f, 2.0f), opposite ((float) w - 4.0f, (float) h - 4.0f);

    if (_isOn())
    {
        // While on, the non-hover stroke reverses the fill's red-to-orange gradient along the same
        // diagonal.
        g.setGradientFill (_gradient (Colors::RED_100, corner, Colors::ORANGE_100, opposite));
        g.fillPath (mOutline);
        if (isMouseOver)
            g.setColour (Colors::MONO_000);
        else
            g.setGradientFill (_gradient (Colors::ORANGE_100, corner, Colors::RED_100, opposite));
    }
    else
    {
        // While off, both the fill and the non-hover stroke are vertical gradients through the
        // middle column. Hover swaps the stroke to solid red.
        g.setGradientFill (_gradient (Colors::MONO_600, top, Colors::MONO_700, bottom));
        g.fillPath (mOutline);
        if (isMouseOver)
            g.setColour (Colors::RED_100);
        else
            g.setGradientFill (_gradient (Colors::MONO_400, top, Colors::MONO_600, bottom));
    }
    // The stroke uses the paint the branch above left set.
    _stroke (g, mOutline);

    g.setColour (Colors::MONO_000);
    g.setFont (Fonts::INTERTEXT_SM);
    _drawText (g, button->getButtonText(), { 0, 0, w, h }, juce::Justification::centred);
}
