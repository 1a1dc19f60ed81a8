#pragma once

#include "QXVLookAndFeel.h"

class QXVDropdownStyleBase;

// The look-and-feel of a dropdown's combo box, built from its style: the box itself draws nothing
// (the dropdown paints its container), its text is a program text label, and the item list opens
// in the style's direction at the style's offset.
class QXVDD_LookAndFeel : public QXVLookAndFeel
{
public:
    QXVDD_LookAndFeel (const QXVDropdownStyleBase& style, QXVProcessorInterface* processorInterface);
    ~QXVDD_LookAndFeel() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    juce::String mPrefixText;
    juce::Colour mPrefixColour;
    int mPopupOffsetX = 0;
    int mPopupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection mPopupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Font mFont;
    juce::Justification mJustification { juce::Justification::centred };
    juce::Colour mTextColour;

    JUCE_DECLARE_NON_COPYABLE (QXVDD_LookAndFeel)
};
