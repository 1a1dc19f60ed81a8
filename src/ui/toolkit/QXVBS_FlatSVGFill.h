#pragma once

#include "QXVButtonStyleBase.h"

// An icon on a filled circle.
class QXVBS_FlatSVGFill : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVGFill (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    juce::Colour mFillColours[2];
};
