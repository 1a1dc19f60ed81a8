/*
 * Paints one row of a content popup: a state-coloured fill, an outline when an off row is hovered,
 * then an optional icon at the left and the caption beside it or in its place.
 */
#include "QXVBSVelmora_ContentPopupRow.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_ContentPopupRow::QXVBSVelmora_ContentPopupRow (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    shadow->attachToComponent (button);
    shadow->setShadowVisible (false, true);
    font = Fonts::INTERTEXT_SM;
    _setColours (Colors::MONO_700.withAlpha ((juce::uint8) 0), Colors::MONO_800, Colors::MONO_700, Colors::MONO_700);
}

juce::Rectangle<int> QXVBSVelmora_ContentPopupRow::getCaptionArea (bool hasIcon, int width, int height)
{
    // At width 200 the caption spans x 25 to 180 with an icon, which sits centred at x 12.5, and x
    // 7 to 181 without one, keeping about 20 pixels free at the right.
    return hasIcon ? juce::Rectangle<int> (25, 0, width - 45, height) : juce::Rectangle<int> (7, 0, width - 26, height);
}

void QXVBSVelmora_ContentPopupRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const bool on = _isOn();
    g.setFont (font);
    g.setColour (_getStateColour (isMouseOver));
    g.fillRect (0, 0, w, h);
    if (! on && isMouseOver)
    {
        g.setColour (colours.onColour);
        g.drawRect (0, 0, w, h, 1);
    }

    // The icon is recoloured on every paint, so it follows the on state together with the caption.
    const auto content = on ? Colors::MONO_100 : Colors::MONO_300;
    icon.setColour (content, false);
    g.setColour (content);
    const bool hasIcon = QXVButtonStyleHelpers::hasSvgData (icon);
    if (hasIcon)
        _paintIconCentred (g, icon, { 12.5f, (float) h / 2.0f });
    _drawText (g, button->getButtonText(), getCaptionArea (hasIcon, w, h), juce::Justification::centredLeft);
}
