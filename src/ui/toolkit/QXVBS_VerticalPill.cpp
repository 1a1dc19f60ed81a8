/*
 * Outlines a pill in the shared state colour and draws the button text in a fixed palette colour,
 * turned to read upwards. The outline is drawn before the rotation is added.
 */
#include "QXVBS_VerticalPill.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_VerticalPill::QXVBS_VerticalPill (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_500, Colors::MONO_700, Colors::PURPS_200, Colors::PURPS_100);
}

void QXVBS_VerticalPill::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    g.setColour (colours.getColour (button, isMouseOver, isButtonDown));
    // Fixed corner radius of 9. The 1-pixel stroke is inset by half a pixel so it lies inside the
    // bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), 9.0f, 1.0f);

    // A quarter turn anticlockwise about the centre: the text reads from bottom
    // to top.
    juce::Graphics::ScopedSaveState saved (g);
    // Turning the button rectangle by the same transform gives the area to draw in. For example, w
    // = 20 and h = 80 rotate about (10, 40) into x −30..50, y 30..50, which the transform maps
    // back onto the button.
    const auto turn = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) (w / 2), (float) (h / 2));
    g.addTransform (turn);
    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_SM);
    _drawText (g, button->getButtonText(), juce::Rectangle<int> (0, 0, w, h).transformedBy (turn), juce::Justification::centred);
}
