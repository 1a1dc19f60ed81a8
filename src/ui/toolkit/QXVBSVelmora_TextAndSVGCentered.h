#pragma once

#include "QXVButtonStyleBase.h"

// An icon and a caption as one centred group, side by side or stacked.
class QXVBSVelmora_TextAndSVGCentered : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_TextAndSVGCentered (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    struct Placement
    {
        juce::Rectangle<int> captionArea;
        juce::Point<float> iconCentre;
    };
    // Where caption and icon go for a caption of the width and an icon of the
    // natural width.
    Placement place (int width, int height, float captionWidth, float iconWidth) const;

    float mGap = 7.0f;
    float mOffsetX = 0.0f;
    bool mStacked = false;
};
