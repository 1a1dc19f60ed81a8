#pragma once

#include "QXVButtonStyleBase.h"

// A raised rounded rectangle with prebuilt gradients, showing an icon, a text, or both as one
// centred group.
class QXVBS_NeumorphicV2 : public QXVButtonStyleBase
{
public:
    explicit QXVBS_NeumorphicV2 (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;
    bool hasFixedSize() override { return false; }

    // Rebuilds the four gradients for the button's current size; dark darkens the off fill.
    void setDarkVariation (bool dark);

    // Where the icon's centre and the text's left edge go for an icon and a text side by side.
    struct IconAndTextPlacement
    {
        float iconCentreX;
        int textX;
    };
    static IconAndTextPlacement placeIconAndText (int width, float iconWidth, float textWidth);

    juce::Path mOutline;
    juce::ColourGradient mOffFill, mOffStroke, mOnFill, mOnStroke;
};
