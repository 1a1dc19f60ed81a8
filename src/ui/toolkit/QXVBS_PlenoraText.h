/*
 * Declares a caption-only style that reports hasFixedSize as false and returns an empty rectangle
 * from getButtonSize.
 */
#pragma once

#include "QXVButtonStyleBase.h"

// A monospaced upper-case caption with no background.
class QXVBS_PlenoraText : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PlenoraText (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
