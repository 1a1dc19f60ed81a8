/*
 * Paints a dark rounded square whose outline colour follows hover, with a centred icon that turns
 * purple while the button is on.
 */
#include "QXVBSVelmora_CurveCursorModeButton.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_CurveCursorModeButton::QXVBSVelmora_CurveCursorModeButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    colours.offColour = Colors::MONO_700;
    colours.offHoverColour = Colors::PURPS_200;
    _useShadow (19);
}

void QXVBSVelmora_CurveCursorModeButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    juce::Path shape;
    // The half-pixel inset and one-pixel shrink keep the outline inside the button, and jmax stops
    // a size below 1 from going negative.
    shape.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 5.0f);
    g.setColour (Colors::MONO_800);
    g.fillPath (shape);
    g.setColour (isMouseOver ? colours.offHoverColour : colours.offColour);
    _stroke (g, shape);

    // The outline follows hover and the icon follows the on state, so each can change without the
    // other.
    icon.setColour (_isOn() ? Colors::PURPS_200 : Colors::MONO_100, false);
    _paintIconCentred (g, icon, { (float) w / 2.0f, (float) h / 2.0f });
}
