#pragma once

#include "QXVButtonStyleBase.h"

// One icon while off and the second icon while on, coloured by state.
class QXVBS_FlatDualSVG : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatDualSVG (QXVButton* button);
    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    juce::Colour getIconColour (bool isMouseOver, bool isButtonDown) const;
};
