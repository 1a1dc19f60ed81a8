#pragma once

#include "QXVButtonStyleBase.h"

// A tab with a monospaced upper-case caption on a dark shape while active.
class QXVBS_PlenoraTab : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PlenoraTab (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
