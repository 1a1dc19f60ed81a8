#pragma once

#include "QXVButtonStyleBase.h"

// A raised pill with centred text and a purple disc inside it when on.
class QXVBS_NeumorphicTextAlt1 : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicTextAlt1 (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    juce::Path mOutline;
};
