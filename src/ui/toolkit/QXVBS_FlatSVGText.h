#pragma once

#include "QXVButtonStyleBase.h"

// An icon followed by text, placed together as one group.
class QXVBS_FlatSVGText : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVGText (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // Where the group of icon, gap and text goes in a button of the width.
    struct Placement
    {
        float groupX, iconCentreX, textX, textWidth;
    };
    Placement placeGroup (int width, float iconWidth, float textWidth) const;
    float getIconWidth() const;

    int mJustification = juce::Justification::centred;
    int mGap = 6;
    int mOffsetX = 0;
    int mIconWidth = -1;
    juce::Font mTextFont;
};
