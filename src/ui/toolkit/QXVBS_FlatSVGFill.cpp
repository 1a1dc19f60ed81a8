/*
 * Paints an ellipse that fills the whole button, using mFillColours[1] while on and
 * mFillColours[0] while off, then centres the icon on top in the state colour for the hover flag.
 */
#include "QXVBS_FlatSVGFill.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatSVGFill::QXVBS_FlatSVGFill (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    mFillColours[0] = Colors::MONO_800;
    mFillColours[1] = Colors::MONO_900;
}

void QXVBS_FlatSVGFill::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto w = (float) _width(), h = (float) _height();
    g.setColour (mFillColours[_isOn() ? 1 : 0]);
    g.fillEllipse (0.0f, 0.0f, w, h);
    icon.setColour (_getStateColour (isMouseOver), false);
    _paintIconCentred (g, icon, { w / 2.0f, h / 2.0f });
}
