#pragma once

#include "QXVButtonStyleBase.h"

// The right tab of a pair whose outer flank curves down to the bottom corner.
class QXVBSVelmora_DistortionTabRight : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_DistortionTabRight (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    static juce::Path makeShape (int width, int height);
};
