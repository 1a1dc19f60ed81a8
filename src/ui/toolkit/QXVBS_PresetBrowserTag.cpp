/*
 * Paints a pill-shaped tag whose fill and text colour depend on the toggle state, with a brighter
 * fill while hovered or pressed. While the tag is pressed it shows the opposite of its current
 * state.
 */
#include "QXVBS_PresetBrowserTag.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_PresetBrowserTag::QXVBS_PresetBrowserTag (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_200, Colors::MONO_400, Colors::BLUE_300, Colors::PURPS_200);
    font = Fonts::INTERTEXT_SM;
}

void QXVBS_PresetBrowserTag::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    // Pressing always counts as emphasis, so a pressed tag uses one of the hover fills. The
    // comparison below flips the look during a press: a tag that is on and pressed draws with the
    // off colours.
    const bool emphasised = isMouseOver || isButtonDown;
    // A press previews the state the click will give.
    const bool onLook = _isOn() != isButtonDown;

    juce::Colour textColour;
    if (onLook)
    {
        g.setColour (emphasised ? colours.onHoverColour : colours.onColour);
        textColour = Colors::MONO_100;
    }
    else
    {
        g.setColour (emphasised ? colours.offHoverColour : colours.offColour);
        textColour = emphasised ? Colors::MONO_200 : Colors::MONO_600;
    }
    // Inset by half a pixel, with a radius of half the inset height, so the ends are semicircles.
    // For example, h = 20 gives a rectangle 19 tall with radius 9.5. jmax keeps a zero-sized
    // button from producing a negative size.
    g.fillRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), (float) h / 2.0f - 0.5f);

    g.setFont (font);
    g.setColour (textColour);
    _drawText (g, button->getButtonText(), { 0, 0, w, h }, juce::Justification::centred);
}
