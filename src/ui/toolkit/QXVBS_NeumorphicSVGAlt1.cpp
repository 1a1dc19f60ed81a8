/*
 * Paints a pill built by the shared helpers in resized, which also gives it to the shadow.
 * paintDiscPill draws the state, and the icon is centred on top.
 */
#include "QXVBS_NeumorphicSVGAlt1.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicSVGAlt1::QXVBS_NeumorphicSVGAlt1 (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (15);
}

void QXVBS_NeumorphicSVGAlt1::resized()
{
    mOutline = QXVButtonStyleHelpers::makeOneInsetPill (_width(), _height());
    shadow->setCustomPath (mOutline);
}

void QXVBS_NeumorphicSVGAlt1::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    QXVButtonStyleHelpers::paintDiscPill (g, mOutline, w, h, _isOn(), isMouseOver, { Colors::PURPS_200, Colors::PURPS_400 },
                                          { Colors::BLUE_300, Colors::PURPS_200 });
    // The icon keeps this colour afterwards, also when the button is off again.
    if (_isOn())
        icon.setColour (Colors::MONO_000, false);

    // Takes the centre of the area inset by one pixel using integer halving: w 40 and w 41 both
    // give x 20. jmax keeps tiny sizes non-negative.
    _paintIconCentred (g, icon, { (float) (1 + juce::jmax (0, w - 2) / 2), (float) (1 + juce::jmax (0, h - 2) / 2) });
}
