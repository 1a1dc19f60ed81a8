/*
 * Paints a dark pill at the fixed size given by getButtonSize, with a left-aligned caption and a
 * down-arrow SVG. Both take a colour chosen by the on state and by hover or press. The shadow is
 * attached and hidden in the constructor.
 */
#include "QXVBSVelmora_TagChoicePresetPopup.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

QXVBSVelmora_TagChoicePresetPopup::QXVBSVelmora_TagChoicePresetPopup (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    mArrowIcon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
    shadow->attachToComponent (button);
    shadow->setShadowVisible (false, true);
    font = Fonts::INTERTEXT_SM;
    _setColours (Colors::MONO_300, Colors::MONO_100, Colors::MONO_100, Colors::MONO_300);
}

void QXVBSVelmora_TagChoicePresetPopup::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The pill keeps its own size whatever the button's.
    g.setColour (Colors::MONO_900);
    g.fillRoundedRectangle (getButtonSize().toFloat(), 15.0f);

    const auto emphasised = isMouseOver || isButtonDown;
    // The index is the hover bit plus twice the on bit: off 0, off-hover 1, on 2, on-hover 3; a
    // press counts as hover.
    const juce::Colour states[] = { colours.offColour, colours.offHoverColour, colours.onColour, colours.onHoverColour };
    const auto colour = states[(emphasised ? 1 : 0) + (_isOn() ? 2 : 0)];

    g.setFont (font);
    g.setColour (colour);
    // The caption area is 91 wide and so stops at x = 102, where the 12-wide arrow starts.
    _drawText (g, button->getButtonText(), { 11, 8, 91, 14 }, juce::Justification::centredLeft);
    mArrowIcon.setColour (colour, false);
    mArrowIcon.paintSVG (g, { 102.0f, 12.0f, 12.0f, 7.0f });
}
