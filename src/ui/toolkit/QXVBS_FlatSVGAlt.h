#pragma once

#include "QXVButtonStyleBase.h"

// An icon alone, coloured by state, with its own colour while pressed.
class QXVBS_FlatSVGAlt : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVGAlt (QXVButton* button);
    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    juce::Colour getIconColour (bool isMouseOver, bool isButtonDown) const;
};
