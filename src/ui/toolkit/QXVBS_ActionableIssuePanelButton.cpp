/*
 * Paints a flat panel button clipped to an outline whose bottom corners may be rounded. Hover or
 * press turns the fill purple and the large text white.
 */
#include "QXVBS_ActionableIssuePanelButton.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_ActionableIssuePanelButton::QXVBS_ActionableIssuePanelButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    // Clicking never toggles the state, so the button acts as a momentary action.
    button->setClickingTogglesState (false);
    colours.offColour = Colors::MONO_900;
    colours.offHoverColour = Colors::PURPS_200;
}

void QXVBS_ActionableIssuePanelButton::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    juce::Path outline;
    // The top corners stay square; only the bottom corners follow the two flags, with radius 7.
    outline.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 7.0f, 7.0f, false, false, mRoundBottomLeft, mRoundBottomRight);

    juce::Graphics::ScopedSaveState saved (g);
    // The background uses fillAll, so this clip is what gives it the rounded shape.
    g.reduceClipRegion (outline);
    const bool active = isMouseOver || isButtonDown;
    g.fillAll (active ? colours.offHoverColour : colours.offColour);
    g.setColour (active ? Colors::MONO_000 : Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
    _drawText (g, button->getButtonText(), { 0, 0, w, h }, juce::Justification::centred);
}
