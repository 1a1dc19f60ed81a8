#pragma once

#include "QXVButtonStyleBase.h"

// The default look of every button: a raised pill with centred text and a drop shadow.
class QXVBS_NeumorphicText : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicText (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }

    // The fill of a state (the pressed, off and on gradients).
    juce::ColourGradient getFill (bool isMouseOver, bool isButtonDown) const;

    juce::Path mOutline;
};
