#pragma once

#include "QXVButtonStyleBase.h"

// A 6-pixel radio dot with the text to its right.
class QXVBS_MiniRadioWithText : public QXVButtonStyleBase
{
public:
    explicit QXVBS_MiniRadioWithText (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
