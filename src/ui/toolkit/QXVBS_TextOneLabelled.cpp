/*
 * Draws a coloured label, two spaces, then the button text in the state colour, all centred on one
 * line. The attributed string is rebuilt on every paint, so a label set with setLabel shows on the
 * next paint.
 */
#include "QXVBS_TextOneLabelled.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_TextOneLabelled::QXVBS_TextOneLabelled (QXVButton* buttonToPaint) : QXVBS_TextOne (buttonToPaint), mLabelColour (Colors::MONO_100) {}

void QXVBS_TextOneLabelled::setLabel (juce::String label, juce::Colour colour)
{
    mLabel = label;
    mLabelColour = colour;
}

void QXVBS_TextOneLabelled::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Cleared first, otherwise each paint would append another copy of the runs.
    mAttributedText.clear();
    mAttributedText.append (mLabel, font, mLabelColour);
    // The separating spaces belong to the label run, also when the label is
    // empty.
    mAttributedText.append ("  ", font, mLabelColour);
    mAttributedText.append (button->getButtonText(), font, _getTextColor (isMouseOver, isButtonDown));
    mAttributedText.setJustification (juce::Justification::centred);
    mAttributedText.draw (g, { 0.0f, 0.0f, (float) _width(), (float) _height() });
}
