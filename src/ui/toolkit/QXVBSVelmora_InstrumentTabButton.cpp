/*
 * Paints an instrument tab as an icon near the top-left and a centred caption, both in one state
 * colour. hasFixedSize returns false, so the button may take any size.
 */
#include "QXVBSVelmora_InstrumentTabButton.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_InstrumentTabButton::QXVBSVelmora_InstrumentTabButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Fonts::INTERTEXT_SM;
    _setColours (Colors::MONO_300, Colors::MONO_100, Colors::MONO_100, Colors::MONO_300);
}

void QXVBSVelmora_InstrumentTabButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto colour = _getStateColour (isMouseOver);
    g.setColour (colour);
    icon.setColour (colour, false);
    // The icon centre is fixed at (16, 15), and the caption spans the full width over the top 31
    // pixels, whatever the height.
    _paintIconCentred (g, icon, { 16.0f, 15.0f });
    g.setFont (font);
    _drawText (g, button->getButtonText(), { 0, 0, _width(), 31 }, juce::Justification::centred);
}
