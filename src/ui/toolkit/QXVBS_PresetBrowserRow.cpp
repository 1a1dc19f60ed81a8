/*
 * Paints a preset row: a pill rebuilt on every paint and shown only while on or hovered, and the
 * text left-aligned in a fixed 200 by 14 area.
 */
#include "QXVBS_PresetBrowserRow.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_PresetBrowserRow::QXVBS_PresetBrowserRow (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Fonts::INTERTEXT_BASE;
}

void QXVBS_PresetBrowserRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto mid = (float) (w / 2);
    juce::Path pill;
    // A radius of h/2 - 0.5 matches the half-pixel inset, so the ends are full semicircles.
    pill.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), (float) h / 2.0f - 0.5f);

    if (_isOn())
    {
        g.setGradientFill (_gradient (Colors::PURPS_200, { mid, 0.0f }, Colors::BLUE_300, { mid, (float) h }));
        g.fillPath (pill);
        g.setColour (Colors::PURPS_200);
        _stroke (g, pill);
    }
    else if (isMouseOver)
    {
        // Hover matters only while off; an off row without hover draws no background.
        g.setColour (Colors::MONO_800);
        g.fillPath (pill);
        g.setGradientFill (_gradient (Colors::MONO_400, { mid, 0.0f }, Colors::MONO_600, { mid, (float) h }));
        _stroke (g, pill);
    }

    g.setColour (Colors::MONO_100);
    g.setFont (font);
    _drawText (g, button->getButtonText(), { 14, 7, 200, 14 }, juce::Justification::centredLeft);
}
