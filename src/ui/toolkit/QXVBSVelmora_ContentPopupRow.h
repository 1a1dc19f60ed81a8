#pragma once

#include "QXVButtonStyleBase.h"

// One row of a popup list: an optional icon and a caption on a state
// background.
class QXVBSVelmora_ContentPopupRow : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_ContentPopupRow (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // The caption's area with or without an icon.
    static juce::Rectangle<int> getCaptionArea (bool hasIcon, int width, int height);
};
