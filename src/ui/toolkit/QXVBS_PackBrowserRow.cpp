/*
 * Paints a pack as a card. resized gives the shadow a 12-pixel rounded rectangle of the full size.
 * paint draws the card, the display name at fixed coordinates and the icon at a fixed centre.
 */
#include "QXVBS_PackBrowserRow.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"
#include "frame/QXVStringHelpers.h"

using namespace QXVInterfaceDefines;

namespace
{
// The maker's prefix of pack names, which capitalisation would turn into "Cx".
const juce::String PACK_PREFIX { "CX" };
} // namespace

QXVBS_PackBrowserRow::QXVBS_PackBrowserRow (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    _setColours (Colors::MONO_400, Colors::MONO_200, Colors::BLUE_300, Colors::PURPS_200);
    font = Fonts::INTERTEXT_BASE;
    _useShadow (19);
}

void QXVBS_PackBrowserRow::resized()
{
    juce::Path card;
    card.addRoundedRectangle (0.0f, 0.0f, (float) _width(), (float) _height(), 12.0f);
    shadow->setCustomPath (card);
}

// Builds the mixed-case form of the prefix, its first letter plus the lower-cased rest. The
// case-sensitive replace restores the prefix wherever that form appears. If capitalising yields
// "Cx Drums", the result is "CX Drums"; a "Cx" inside a word changes too.
juce::String QXVBS_PackBrowserRow::getDisplayName (const juce::String& text)
{
    const auto capitalised = QXVStringHelpers::toCapitalizedCase (text, true, false);
    const auto mixedCase = PACK_PREFIX.substring (0, 1) + PACK_PREFIX.substring (1).toLowerCase();
    return capitalised.replace (mixedCase, PACK_PREFIX, false);
}

void QXVBS_PackBrowserRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const bool on = _isOn();
    // While on, the border is 2 pixels. The card is inset by half the thickness and the radius
    // shrinks by the same amount. Example: w 300 and h 42 give a 298 by 40 card at (1,1) with
    // radius 11.
    const auto thickness = on ? 2.0f : 1.0f;
    const juce::Rectangle<float> card (thickness / 2.0f, thickness / 2.0f, (float) juce::jmax (0.0f, (float) w - thickness),
                                       (float) juce::jmax (0.0f, (float) h - thickness));
    const auto corner = 12.0f - thickness / 2.0f;

    g.setColour (Colors::MONO_900);
    g.fillRoundedRectangle (card, corner);
    g.setColour (on ? Colors::MONO_100 : (isMouseOver ? Colors::PURPS_200 : Colors::MONO_600));
    g.drawRoundedRectangle (card, corner, thickness);

    g.setColour (on || isMouseOver ? Colors::MONO_100 : Colors::MONO_300);
    g.setFont (Fonts::INTERTEXT_LG);
    _drawText (g, getDisplayName (button->getButtonText()), { 50, 13, 150, 16 }, juce::Justification::centredLeft);
    _paintIconCentred (g, icon, { 26.0f, 21.0f });
}
