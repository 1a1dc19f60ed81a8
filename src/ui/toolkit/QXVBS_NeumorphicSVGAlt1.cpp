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
    const juce::Point<float> origin, far ((float) w, (float) h);

    if (! _isOn())
        QXVButtonStyleHelpers::paintIdlePill (g, mOutline, isMouseOver);
    else
    {
        if (isMouseOver)
            g.setColour (Colors::MONO_000);
        else
            g.setGradientFill (_gradient (Colors::PURPS_200, origin, Colors::PURPS_400, far));
        g.fillPath (mOutline);
        if (isMouseOver)
            g.setGradientFill (_gradient (Colors::PURPS_200, origin, Colors::PURPS_400, far));
        else
            g.setGradientFill (_gradient (Colors::BLUE_300, origin, Colors::PURPS_200, far));
        g.fillEllipse (QXVButtonStyleHelpers::getInnerEllipse (w, h));
        // The icon keeps this colour afterwards, also when the button is off again.
        icon.setColour (Colors::MONO_000, false);
    }

    _paintIconCentred (g, icon, { (float) (1 + juce::jmax (0, w - 2) / 2), (float) (1 + juce::jmax (0, h - 2) / 2) });
}
