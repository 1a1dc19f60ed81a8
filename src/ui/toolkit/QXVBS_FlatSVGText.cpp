/*
 * Paints an icon and the button text as one group. paint measures the text, and getIconWidth gives
 * the icon's width: mIconWidth, or the measured outline when mIconWidth is -1. placeGroup then
 * positions the group by mJustification, and text and icon are drawn in one colour.
 */
#include "QXVBS_FlatSVGText.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

#include <cmath>

using namespace QXVInterfaceDefines;

QXVBS_FlatSVGText::QXVBS_FlatSVGText (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint), mTextFont (Fonts::INTERTEXT_BASE)
{
    _setColours (Colors::MONO_000, Colors::MONO_200, Colors::MONO_400, Colors::PURPS_200);
}

float QXVBS_FlatSVGText::getIconWidth() const
{
    // Without an icon the group is the text alone.
    return mIconWidth != -1 ? (float) mIconWidth : QXVButtonStyleHelpers::getOutlineWidth (icon);
}

QXVBS_FlatSVGText::Placement QXVBS_FlatSVGText::placeGroup (int width, float iconWidth, float textWidth) const
{
    // Example: width 100, gap 6, text 40 and icon 16 give free 38. Centred puts the group at 19,
    // the icon centre at 27 and the text at 41; right-justified puts the group at 38; any other
    // justification puts it at 0. A group wider than the button makes free negative and starts it
    // left of the edge.
    const auto free = (float) width - ((float) mGap + textWidth + iconWidth);
    const juce::Justification justification (mJustification);
    float x = 0.0f;
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = free / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = free;
    x += (float) mOffsetX;
    return { x, x + juce::jmax (0.0f, iconWidth) / 2.0f, x + iconWidth + (float) mGap, juce::jmax (0.0f, textWidth) };
}

void QXVBS_FlatSVGText::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Pressed shows onHoverColour whatever the on state.
    const auto colour = isButtonDown ? colours.onHoverColour : _getStateColour (isMouseOver);
    const auto text = button->getButtonText();
    // Measured in the base text font whatever font draws it.
    const auto textWidth = std::ceil (QXVButtonStyleHelpers::getStringBounds (Fonts::INTERTEXT_BASE, text).getWidth());
    const auto h = (float) _height();
    const auto placed = placeGroup (_width(), getIconWidth(), textWidth);

    g.setFont (mTextFont);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (placed.textX, 0.0f, placed.textWidth, h), juce::Justification::centred, true);

    icon.setColour (colour, false);
    _paintIconCentred (g, icon, { placed.iconCentreX, h / 2.0f });
}
