/*
 * Paints only the upper-cased caption, left-aligned between 9-pixel margins, in a colour set by
 * the on, pressed and hover flags.
 */
#include "QXVBS_PlenoraText.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_PlenoraText::QXVBS_PlenoraText (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Plenora::A2RGMono12pt;
}

void QXVBS_PlenoraText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    g.setFont (font);
    // On or pressed gives the full colour, darkened on hover. Otherwise hover raises the alpha
    // from 0x4C to 0x80.
    if (_isOn() || isButtonDown)
        g.setColour (isMouseOver ? QXVButtonStyleHelpers::darken (Colors::MONO_000) : Colors::MONO_000);
    else
        g.setColour (Colors::MONO_000.withAlpha ((juce::uint8) (isMouseOver ? 0x80 : 0x4C)));
    _drawText (g, button->getButtonText().toUpperCase(), { 9, 0, w - 18, h }, juce::Justification::left);
}
