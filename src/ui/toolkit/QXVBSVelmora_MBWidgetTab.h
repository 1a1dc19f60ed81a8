#pragma once

#include "QXVButtonStyleBase.h"

// One tab of a strip of three (left, middle, right).
class QXVBSVelmora_MBWidgetTab : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_MBWidgetTab (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    // The filled shape of a tab position; empty for positions without one.
    static juce::Path makeShape (int position, int width, int height);

    int mTabPosition = 1;
};
