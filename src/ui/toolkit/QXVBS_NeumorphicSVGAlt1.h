#pragma once

#include "QXVButtonStyleBase.h"

// A raised pill with a centred icon and a disc inside it when on.
class QXVBS_NeumorphicSVGAlt1 : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicSVGAlt1 (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    juce::Path mOutline;
};
