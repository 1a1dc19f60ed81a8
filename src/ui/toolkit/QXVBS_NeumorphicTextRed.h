#pragma once

#include "QXVButtonStyleBase.h"

// A raised pill with centred text that turns red to orange when on.
class QXVBS_NeumorphicTextRed : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicTextRed (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }

    juce::Path mOutline;
};
