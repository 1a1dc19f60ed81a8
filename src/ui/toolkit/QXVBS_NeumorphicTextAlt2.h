#pragma once

#include "QXVButtonStyleBase.h"

// A raised pill with centred text on a flat grey fill when off.
class QXVBS_NeumorphicTextAlt2 : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicTextAlt2 (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    juce::Path mOutline;
};
