/*
 * Declares an icon-only style whose paint recolours the icon through getIconColour before centring
 * it.
 */
#pragma once

#include "QXVButtonStyleBase.h"

// An icon alone, purple while off.
class QXVBS_FlatSVGPrimaryColor : public QXVButtonStyleBase
{
public:
    explicit QXVBS_FlatSVGPrimaryColor (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    juce::Colour getIconColour (bool isMouseOver, bool isButtonDown) const;
};
