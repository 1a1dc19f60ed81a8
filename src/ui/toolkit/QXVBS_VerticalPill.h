#pragma once

#include "QXVButtonStyleBase.h"

// An outlined pill with its text turned to read upwards.
class QXVBS_VerticalPill : public QXVButtonStyleBase
{
public:
    explicit QXVBS_VerticalPill (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
