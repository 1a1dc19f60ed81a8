/*
 * Paints a half-inset pill from the shared helpers, filled and stroked by the on and hover flags,
 * with the text centred on top. The pressed flag is ignored.
 */
#include "QXVBS_NeumorphicTextAlt2.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicTextAlt2::QXVBS_NeumorphicTextAlt2 (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (12);
}

void QXVBS_NeumorphicTextAlt2::resized()
{
    mOutline = QXVButtonStyleHelpers::makeHalfInsetPill (_width(), _height());
    shadow->setCustomPath (mOutline);
}

void QXVBS_NeumorphicTextAlt2::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto mid = (float) (w / 2);
    const juce::Point<float> corner (2.0f, 2.0f), opposite ((float) w - 4.0f, (float) h - 4.0f);

    // While on, the fill is a diagonal gradient. Hover gives a solid stroke; otherwise the stroke
    // is a purple gradient along the same diagonal.
    if (_isOn())
    {
        g.setGradientFill (_gradient (Colors::BLUE_300, corner, Colors::PURPS_200, opposite));
        g.fillPath (mOutline);
        if (isMouseOver)
            g.setColour (Colors::MONO_000);
        else
            g.setGradientFill (_gradient (Colors::PURPS_200, corner, Colors::PURPS_400, opposite));
    }
    else
    {
        // While off, the fill is a flat grey. Hover gives a purple stroke; otherwise the stroke is
        // a vertical grey gradient down the middle column.
        g.setColour (Colors::MONO_600);
        g.fillPath (mOutline);
        if (isMouseOver)
            g.setColour (Colors::PURPS_200);
        else
            g.setGradientFill (_gradient (Colors::MONO_400, { mid, 0.0f }, Colors::MONO_600, { mid, (float) h }));
    }
    // The stroke uses whatever colour or gradient the branch above set last.
    _stroke (g, mOutline);

    g.setColour (Colors::MONO_000);
    g.setFont (Fonts::INTERTEXT_SM);
    _drawText (g, button->getButtonText(), { 0, 0, w, h }, juce::Justification::centred);
}
