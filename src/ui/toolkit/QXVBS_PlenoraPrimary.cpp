/*
 * Paints a filled rounded plate with a one-pixel outline, where hover picks the other constant of
 * each colour pair. An optional icon and the upper-cased caption follow, sharing one colour.
 */
#include "QXVBS_PlenoraPrimary.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

QXVBS_PlenoraPrimary::QXVBS_PlenoraPrimary (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    cornerRadius = 5.0f;
    font = QXVInterfaceDefines::Plenora::A2RGMono12pt;
}

void QXVBS_PlenoraPrimary::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    // The radius is clamped to half the smaller side. The half-pixel inset with jmax keeps the
    // outline on whole pixels and the size non-negative.
    const auto corner = juce::jmin (cornerRadius, (float) w / 2.0f, (float) h / 2.0f);
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));
    const juce::Colour text (0xFFD9D9D9);

    g.setColour (juce::Colour (isMouseOver ? 0x4C494949 : 0xFF494949));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colour (isMouseOver ? 0x4CACACAC : 0xFFACACAC));
    g.drawRoundedRectangle (area, corner, 1.0f);

    g.setFont (font);
    g.setColour (text);
    const auto caption = button->getButtonText();
    const bool hasCaption = caption.trim().isNotEmpty();
    if (QXVButtonStyleHelpers::hasSvgData (icon))
    {
        icon.setColour (text, false);
        // A whitespace-only caption counts as none, so the icon is centred. With a caption, the
        // icon sits at the left, centred in a square of the button's height.
        _paintIconCentred (g, icon, { hasCaption ? (float) h / 2.0f + 2.0f : (float) w / 2.0f, (float) h / 2.0f });
    }
    if (hasCaption)
        _drawText (g, caption.toUpperCase(), { 0, 0, w, h }, juce::Justification::centred);
}
