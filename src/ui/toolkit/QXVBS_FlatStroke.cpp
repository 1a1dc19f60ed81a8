/*
 * Paints an optional icon and text inside a one-pixel rounded outline. Whitespace-only text counts
 * as no text. The outline colour comes from the four state colours. The content colour matches the
 * outline while on or pressed, and is mContentColour otherwise.
 */
#include "QXVBS_FlatStroke.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_FlatStroke::QXVBS_FlatStroke (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint), mContentColour (Colors::MONO_100)
{
    _setColours (Colors::MONO_700, Colors::PURPS_200, Colors::PURPS_200, Colors::PURPS_100);
    cornerRadius = 7.0f;
    font = Fonts::INTERTEXT_BASE;
}

void QXVBS_FlatStroke::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    const bool active = _isOn() || isButtonDown;
    const auto stroke =
        active ? (isMouseOver ? colours.onHoverColour : colours.onColour) : (isMouseOver ? colours.offHoverColour : colours.offColour);
    const auto content = active ? stroke : mContentColour;
    const auto text = button->getButtonText();
    const bool hasText = text.trim().isNotEmpty();

    if (QXVButtonStyleHelpers::hasSvgData (icon))
    {
        icon.setColour (content, false);
        // With text, the icon sits near the left end, centred as in a square of the button's
        // height. Without text, the icon is centred across the width.
        const auto x = hasText ? (float) h / 2.0f + 2.0f : (float) w / 2.0f;
        _paintIconCentred (g, icon, { x + mIconOffsetX, (float) h / 2.0f + mIconOffsetY });
    }
    if (hasText)
    {
        g.setFont (font);
        g.setColour (content);
        _drawText (g, text, { 0, 0, w, h }, juce::Justification::centred);
    }

    // The radius is clamped to half the smaller side. The rectangle is inset half a pixel so the
    // 1-pixel line lands on whole pixels, and jmax keeps the size non-negative.
    const auto corner = juce::jmin (cornerRadius, (float) w / 2.0f, (float) h / 2.0f);
    g.setColour (stroke);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), corner, 1.0f);
}
