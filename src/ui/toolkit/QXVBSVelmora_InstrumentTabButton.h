#pragma once

#include "QXVButtonStyleBase.h"

// An instrument tab: icon in the top-left corner and a centred caption.
class QXVBSVelmora_InstrumentTabButton : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_InstrumentTabButton (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
};
