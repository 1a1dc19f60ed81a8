#pragma once

#include "QXVBS_TextOne.h"

// A coloured label followed by the button text, centred on one line.
class QXVBS_TextOneLabelled : public QXVBS_TextOne
{
public:
    explicit QXVBS_TextOneLabelled (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void setLabel (juce::String label, juce::Colour colour) override;

    juce::AttributedString mAttributedText;
    juce::String mLabel;
    juce::Colour mLabelColour;
};
