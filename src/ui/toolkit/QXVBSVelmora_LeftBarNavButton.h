#pragma once

#include "QXVButtonStyleBase.h"

// An entry of a vertical navigation bar: icon above caption, a purple indicator
// pill on the left edge while on. The full look adds separator lines, an on
// fill and shadows.
class QXVBSVelmora_LeftBarNavButton : public QXVButtonStyleBase
{
public:
    explicit QXVBSVelmora_LeftBarNavButton (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }

    // The indicator pill of a button of the height; half of it lies left of the
    // button.
    static juce::Path makeIndicator (int height);

    bool mSimpleLook = false;
    QXVNewShadows mIndicatorShadows;
};
