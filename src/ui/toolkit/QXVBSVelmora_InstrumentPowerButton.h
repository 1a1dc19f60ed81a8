#pragma once

#include "QXVButtonStyleBase.h"

// An instrument's power switch: icon and small caption on a background shown
// under the mouse.
class QXVBSVelmora_InstrumentPowerButton : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_InstrumentPowerButton (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    bool mRoundTopLeft = true;
};
