/*
 * Paints a tab whose fill and outline share one colour, chosen by active (on or pressed) and
 * hover. The upper-cased caption is drawn left-aligned between 9-pixel margins.
 */
#include "QXVBS_PlenoraTab.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_PlenoraTab::QXVBS_PlenoraTab (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    cornerRadius = 5.0f;
    font = Plenora::A2RGMono12pt;
}

void QXVBS_PlenoraTab::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    const bool active = _isOn() || isButtonDown;
    // Each combination of active and hover selects its own constant. The text likewise uses one
    // constant when active and another otherwise.
    const juce::Colour shape =
        active ? juce::Colour (isMouseOver ? 0xFF646464 : 0xFF272727) : juce::Colour (isMouseOver ? 0x4C272727 : 0x00272727);
    const auto corner = juce::jmin (cornerRadius, (float) w / 2.0f, (float) h / 2.0f);
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));

    g.setColour (shape);
    g.fillRoundedRectangle (area, corner);
    g.drawRoundedRectangle (area, corner, 1.0f);

    g.setFont (font);
    g.setColour (juce::Colour (active ? 0xFFD9D9D9 : 0x4CD9D9D9));
    _drawText (g, button->getButtonText().toUpperCase(), { 9, 0, w - 18, h }, juce::Justification::left);
}
