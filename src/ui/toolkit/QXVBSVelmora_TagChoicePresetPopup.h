#pragma once

#include "QXVButtonStyleBase.h"

// A 124 by 30 pill with a caption and a down arrow.
class QXVBSVelmora_TagChoicePresetPopup : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_TagChoicePresetPopup (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 124, 30 }; }

    QXVSvg mArrowIcon;
};
