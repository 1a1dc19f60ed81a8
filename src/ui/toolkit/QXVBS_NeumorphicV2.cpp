/*
 * Paints a rounded rectangle from four prebuilt gradients, showing an icon, a text, or both as one
 * centred group. setDarkVariation builds the off gradients running down the left edge and the on
 * gradients running diagonally. resized rebuilds the outline for the shadow, then resets all four
 * gradients to a vertical line from (1,1). Calling setDarkVariation after a resize restores the
 * diagonal on gradients.
 */
#include "QXVBS_NeumorphicV2.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_NeumorphicV2::QXVBS_NeumorphicV2 (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    cornerRadius = 4.0f;
    _useShadow (20);
    setDarkVariation (false);
}

void QXVBS_NeumorphicV2::setDarkVariation (bool dark)
{
    const juce::Point<float> start (1.0f, 1.0f);
    // right is the last column inside a one-pixel inset: w 50 gives 49.
    const auto right = (float) (juce::jmax (0, _width() - 2) + 1);
    const auto bottom = (float) (juce::jmax (0, _height() - 2) + 1);
    mOffFill = dark ? _gradient (Colors::MONO_800, start, Colors::MONO_900, { 1.0f, bottom })
                    : _gradient (Colors::MONO_600, start, Colors::MONO_700, { 1.0f, bottom });
    mOnFill = _gradient (Colors::PURPS_200, start, Colors::PURPS_400, { right, bottom });
    mOffStroke = _gradient (Colors::MONO_400, start, Colors::MONO_600, { 1.0f, bottom });
    mOnStroke = _gradient (Colors::BLUE_300, start, Colors::PURPS_200, { right, bottom });
}

void QXVBS_NeumorphicV2::resized()
{
    const auto w = (float) juce::jmax (0, _width() - 1);
    const auto h = (float) juce::jmax (0, _height() - 1);
    const auto r = juce::jmin (cornerRadius, w / 2.0f, h / 2.0f);
    mOutline.clear();
    mOutline.addRoundedRectangle (0.5f, 0.5f, w, h, r, r, true, true, true, true);
    shadow->setCustomPath (mOutline);

    const juce::Point<float> start (1.0f, 1.0f), end (1.0f, (float) (juce::jmax (0, _height() - 2) + 1));
    for (auto* gradient : { &mOffFill, &mOffStroke, &mOnFill, &mOnStroke })
    {
        gradient->point1 = start;
        gradient->point2 = end;
    }
}

QXVBS_NeumorphicV2::IconAndTextPlacement QXVBS_NeumorphicV2::placeIconAndText (int width, float iconWidth, float textWidth)
{
    const auto centreX = (float) width / 2.0f;
    // The group is the icon, an 8-pixel gap, then the text, and the 4-pixel shift is half that
    // gap. Example: width 120, icon 16 and text 60 give an icon centre of 26 and a textX of 42.
    // The group then spans 18 to 102, centred on 60.
    const auto iconCentreX = centreX - (iconWidth + textWidth) / 2.0f + iconWidth / 2.0f - 4.0f;
    return { iconCentreX, juce::roundToInt (iconCentreX + iconWidth / 2.0f + 8.0f) };
}

void QXVBS_NeumorphicV2::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const bool on = _isOn();
    g.setGradientFill (on ? mOnFill : mOffFill);
    g.fillPath (mOutline);
    g.setGradientFill (on || isMouseOver ? mOnStroke : mOffStroke);
    _stroke (g, mOutline);

    const juce::Font textFont = Fonts::INTERTEXT_BASE;
    g.setFont (textFont);
    g.setColour (Colors::MONO_100);
    const auto text = button->getButtonText();
    const int w = _width(), h = _height();
    const juce::Point<float> centre ((float) w / 2.0f, (float) h / 2.0f);

    // With no icon data, the text is drawn centred alone. An icon with empty text is centred
    // alone. Only an icon with text goes through placeIconAndText.
    if (icon.data == nullptr)
    {
        _drawText (g, text, { 0, 0, w, h }, juce::Justification::centred);
        return;
    }
    if (text.isEmpty())
    {
        _paintIconCentred (g, icon, centre);
        return;
    }

    // The icon width comes from its drawable's outline bounds, or 0 without a drawable. The text
    // width comes from glyphs laid out in the same font that draws them.
    const auto iconWidth = icon.drawable != nullptr ? icon.drawable->getOutlineAsPath().getBounds().getWidth() : 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (textFont, text, 0.0f, 0.0f);
    const auto placement = placeIconAndText (w, iconWidth, glyphs.getBoundingBox (0, -1, true).getWidth());
    _paintIconCentred (g, icon, { placement.iconCentreX, centre.y });
    g.setColour (Colors::MONO_100);
    _drawText (g, text, { placement.textX, 0, w, h }, juce::Justification::centredLeft);
}
