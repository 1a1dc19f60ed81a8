/*
 * Paints a check box: a rounded box filled in one of four colours by the on state and by hover or
 * press. While on, the box also shows a tick icon loaded in the constructor, and the text sits to
 * its right in a fixed colour.
 */
#include "QXVBS_CheckBox.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

QXVBS_CheckBox::QXVBS_CheckBox (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Fonts::INTERTEXT_SM;
    icon.setData (BinaryData::Checkbox_Check_svg, (size_t) BinaryData::Checkbox_Check_svgSize);
}

void QXVBS_CheckBox::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool emphasised = isMouseOver || isButtonDown;
    // The 16-pixel box spans y 4 to 20, which centres it in a 24-pixel-high button, and the text
    // starts at x = 24, 8 pixels right of it.
    const juce::Rectangle<float> box (0.0f, 4.0f, 16.0f, 16.0f);

    if (_isOn())
    {
        g.setColour (emphasised ? colours.onHoverColour : colours.onColour);
        g.fillRoundedRectangle (box, 4.0f);
        // The tick is painted only while on, at a fixed point inside the box.
        _paintIconCentred (g, icon, { 8.0f, 13.0f });
    }
    else
    {
        g.setColour (emphasised ? colours.offHoverColour : colours.offColour);
        g.fillRoundedRectangle (box, 4.0f);
    }

    g.setColour (Colors::MONO_000);
    g.setFont (font);
    // jmax keeps the text area from a negative width on buttons narrower than 24.
    _drawText (g, button->getButtonText(), { 24, 0, juce::jmax (0, _width() - 24), _height() }, juce::Justification::centredLeft);
}
