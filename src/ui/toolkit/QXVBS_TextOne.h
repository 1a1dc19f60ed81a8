#pragma once

#include "QXVButtonStyleBase.h"

// Text alone: one line (with insets), two lines split at the first line break, or turned to
// read upwards; optionally on a rounded background.
class QXVBS_TextOne : public QXVButtonStyleBase
{
public:
    explicit QXVBS_TextOne (QXVButton* button);

    void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    bool hasFixedSize() override { return false; }
    juce::Rectangle<int> getButtonSize() override { return {}; }

    juce::Colour _getTextColor (bool isMouseOver, bool isButtonDown) const;

    // One text box with its line, for the layout of a text in a button of a size.
    struct TextBox
    {
        juce::String text;
        juce::Rectangle<int> area;
    };
    juce::Array<TextBox> layoutText (const juce::String& text, int width, int height) const;

    bool mHasBackground = false;
    juce::Colour mBackgroundColour { 0x00000000 };
    bool mVerticalText = false;
    int mInsetX = 0;
    int mInsetY = 0;
};
