#pragma once

#include "QXVButtonStyleBase.h"

// A raised circle with a centred icon and a drop shadow.
class QXVBS_NeumorphicSVG : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicSVG (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 24, 24 }; }

    juce::Path mOutline;
};
