#pragma once

#include "QXVButtonStyleBase.h"

// A 16-pixel check box with a tick while on and the text to its right.
class QXVBS_CheckBox : public QXVButtonStyleBase
{
public:
    explicit QXVBS_CheckBox (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
