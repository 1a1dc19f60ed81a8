#pragma once

#include "QXVButtonStyleBase.h"

// An outlined rounded rectangle with an optional icon and text.
class QXVBS_FlatStroke : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatStroke (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    juce::Colour mContentColour;
    float mIconOffsetX = 0.0f;
    float mIconOffsetY = 0.0f;
};
