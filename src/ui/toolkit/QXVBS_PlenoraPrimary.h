#pragma once

#include "QXVButtonStyleBase.h"

// A primary button: outlined grey plate, optional icon and a monospaced
// upper-case caption.
class QXVBS_PlenoraPrimary : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PlenoraPrimary (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }
};
