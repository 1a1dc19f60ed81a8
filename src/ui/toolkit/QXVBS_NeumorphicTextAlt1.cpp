#include "QXVBS_NeumorphicTextAlt1.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicTextAlt1::QXVBS_NeumorphicTextAlt1 (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _useShadow (15);
}

void QXVBS_NeumorphicTextAlt1::resized()
{
    mOutline = QXVButtonStyleHelpers::makeOneInsetPill (_width(), _height());
    shadow->setCustomPath (mOutline);
}

void QXVBS_NeumorphicTextAlt1::paint (juce::Graphics& g, bool isMouseOver, bool)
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
            g.setGradientFill (_gradient (Colors::BLUE_300, origin, Colors::PURPS_200, far));
        g.fillPath (mOutline);
        g.setGradientFill (_gradient (Colors::PURPS_200, origin, Colors::PURPS_400, far));
        g.fillEllipse (QXVButtonStyleHelpers::getInnerEllipse (w, h));
    }

    const auto text = button->getButtonText();
    if (! escapesMusicalNotes)
    {
        g.setColour (Colors::MONO_000);
        g.setFont (Fonts::INTERTEXT_SM);
        _drawText (g, text, { 0, 0, w, h }, juce::Justification::centred);
        return;
    }
    auto notes = QXVGraphicHelpers::escapeMusicalNotes (text, Fonts::INTERTEXT_SM, Colors::MONO_000);
    notes.setJustification (juce::Justification::centred);
    notes.draw (g, { 0.0f, 0.0f, (float) w, (float) h });
}
