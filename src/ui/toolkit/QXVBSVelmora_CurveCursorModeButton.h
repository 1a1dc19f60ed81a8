#pragma once

#include "QXVButtonStyleBase.h"

// A rounded square with an icon, purple while on.
class QXVBSVelmora_CurveCursorModeButton : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_CurveCursorModeButton (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
