#pragma once

#include "QXVButtonStyleBase.h"

// An icon on a rounded plate that shows under the mouse and while on.
class QXVBS_FlatSVGBackplate : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVGBackplate (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
