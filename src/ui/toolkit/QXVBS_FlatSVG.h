#pragma once

#include "QXVButtonStyleBase.h"

// An icon alone, coloured by the on/off and hover state; pressing changes nothing.
class QXVBS_FlatSVG : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVG (QXVButton* button);
    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    juce::Colour getIconColour (bool isMouseOver, bool isButtonDown) const;
};
