/*
 * Paints a pill built by the shared helpers in resized and shared with the shadow. paintDiscPill
 * draws the state, using the colour pairs in the opposite order from the icon pill style. The
 * button text is then centred in the small text font.
 */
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
    QXVButtonStyleHelpers::paintDiscPill (g, mOutline, w, h, _isOn(), isMouseOver, { Colors::BLUE_300, Colors::PURPS_200 },
                                          { Colors::PURPS_200, Colors::PURPS_400 });

    const auto text = button->getButtonText();
    // With escapesMusicalNotes off, the plain text is drawn and paint returns early. Otherwise
    // escapeMusicalNotes builds attributed text with the same font and colour, which is centred
    // across the whole button.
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
