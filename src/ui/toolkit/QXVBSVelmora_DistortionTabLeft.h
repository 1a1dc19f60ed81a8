#pragma once

#include "QXVButtonStyleBase.h"

// The left tab of a pair whose outer flank curves down to the bottom corner.
class QXVBSVelmora_DistortionTabLeft : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_DistortionTabLeft (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    static juce::Path makeShape (int width, int height);
};
