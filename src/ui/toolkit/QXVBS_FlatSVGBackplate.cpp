/*
 * Paints a rounded plate with radius 4, in a colour chosen by the on state and hover, with the
 * icon centred on top.
 */
#include "QXVBS_FlatSVGBackplate.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatSVGBackplate::QXVBS_FlatSVGBackplate (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    // The off colour is fully transparent, so an idle off button shows only its icon.
    _setColours (Colors::MONO_500.withAlpha ((juce::uint8) 0), Colors::MONO_800, Colors::MONO_500, Colors::MONO_600);
}

void QXVBS_FlatSVGBackplate::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto w = (float) _width(), h = (float) _height();
    // The plate has no hover look while on: onHoverColour is not used.
    g.setColour (_isOn() ? colours.onColour : (isMouseOver ? colours.offHoverColour : colours.offColour));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    // The icon is not recoloured here; only the plate changes with state.
    _paintIconCentred (g, icon, { w / 2.0f, h / 2.0f });
}
