#pragma once

#include "QXVButtonStyleBase.h"

// A pill-shaped tag that shows, while pressed, the state the click will give.
class QXVBS_PresetBrowserTag : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PresetBrowserTag (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
