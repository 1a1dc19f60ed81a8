/*
 * Turns a dropdown style into a combo box look-and-feel. The constructor copies the style's
 * prefix, popup placement, font, justification and text colour, so later changes to the style take
 * effect only when a new look-and-feel is built. The box's own drawing is empty. Its text label is
 * a program label carrying these settings and covering the whole box, and the popup opens from the
 * base options with the style's direction and offset.
 */
#include "QXVDD_LookAndFeel.h"

#include "QXVDropdownBase.h"
#include "QXVDropdownStyleBase.h"
#include "QXVLabel.h"

QXVDD_LookAndFeel::QXVDD_LookAndFeel (const QXVDropdownStyleBase& style, QXVProcessorInterface* processorInterface)
    : mPrefixText (style.mPrefixText),
      mPrefixColour (style.mPrefixColour),
      mPopupOffsetX (style.mPopupOffsetX),
      mPopupOffsetY (style.mPopupOffsetY),
      mPopupDirection (style.mPopupDirection),
      mFont (style.mFont),
      mJustification (style.mJustification),
      mTextColour (style.mTextColour)
{
    // The processor interface is not declared in this class, so it belongs to a base and is
    // assigned here rather than in the initialiser list.
    mProcessorInterface = processorInterface;
}

QXVDD_LookAndFeel::~QXVDD_LookAndFeel() = default;

void QXVDD_LookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font QXVDD_LookAndFeel::getComboBoxFont (juce::ComboBox&) { return mFont; }

juce::Label* QXVDD_LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // The combo box takes ownership of the returned label.
    auto* label = new QXVLabel (mProcessorInterface);
    label->mTextColour = mTextColour;
    label->mDimOnHover = true;
    label->mUpperCase = false;
    // The defaults are to dim on hover and keep the case; a QXVDropdownBase replaces them with its
    // own label settings.
    if (auto* dropdown = dynamic_cast<QXVDropdownBase*> (&box))
    {
        label->mDimOnHover = dropdown->mLabelHoverDimming;
        label->mStripList = dropdown->mLabelStripList;
        label->mUpperCase = dropdown->mUpperCaseText;
    }
    label->setRepaintsOnMouseActivity (true);
    // The font is set only when it differs, so the label's text is not laid out again for nothing.
    if (label->getFont() != mFont)
        label->setFont (mFont);
    label->mPrefixText = mPrefixText;
    label->mPrefixColour = mPrefixColour;
    return label;
}

void QXVDD_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The font and justification are reapplied each time the box positions its text.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (mJustification);
}

juce::PopupMenu::Options QXVDD_LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return QXVLookAndFeel::getOptionsForComboBoxPopupMenu (box, label)
        .withPreferredPopupDirection (mPopupDirection)
        .withTargetScreenArea (box.getScreenBounds().translated (mPopupOffsetX, mPopupOffsetY));
}
