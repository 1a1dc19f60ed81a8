#pragma once

#include "QXVButtonStyleBase.h"

// A list row that lights up as a pill when on or under the mouse.
class QXVBS_PresetBrowserRow : public QXVButtonStyleBase
{
public:
    explicit QXVBS_PresetBrowserRow (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
};
