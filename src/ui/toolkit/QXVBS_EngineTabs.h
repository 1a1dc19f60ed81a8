#pragma once

#include "QXVButtonStyleBase.h"

// A tab with rounded corners and an icon left of its text.
class QXVBS_EngineTabs : public QXVButtonStyleBase
{
public:
    explicit QXVBS_EngineTabs (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

    // Where the text starts for text of the ink width: a third of it left of the
    // middle.
    static float getTextStart (int width, float inkWidth);

    juce::Path mOutline;
};
