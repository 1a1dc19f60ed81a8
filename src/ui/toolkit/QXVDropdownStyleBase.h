#pragma once

#include "QXVButtonStyle.h"
#include "QXVNewShadows.h"
#include "QXVSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QXVProcessorInterface;

// The look of a dropdown: its geometry, colours, font, icons and switches as public data the views
// set after construction, and the painting of the container behind the combo box and the arrows.
class QXVDropdownStyleBase
{
public:
    QXVDropdownStyleBase();
    virtual ~QXVDropdownStyleBase();

    // Only the width and height of the bounds are used; the hover flag and the text are offered for
    // looks that want them (the text label draws the text).
    virtual void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, bool isMouseOver,
                                 juce::String text, QXVProcessorInterface* processorInterface) = 0;

    // Where the two separator lines lie across a dropdown of this width.
    float getLeftSeparatorX() const;
    float getRightSeparatorX (int width) const;
    // The centre of the caret, in integer arithmetic with truncating division.
    juce::Point<int> getCaretCentre (int width, int height) const;

    QXVSvg mCaretSvg;
    int mInset = 5;
    int mArrowWidth = 15;
    bool mShowArrows = true;
    int mPopupOffsetX = 0;
    int mPopupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection mPopupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Colour mArrowColours[4];
    juce::Colour mSeparatorColour;
    juce::String mPrefixText;
    juce::Colour mPrefixColour { 0x00000000 };
    int mTextInset = 0;
    juce::Font mFont;
    juce::Justification mJustification { juce::Justification::centred };
    juce::Colour mTextColour;
    bool mShowSeparators = true;
    bool mShowCaret = true;
    int mCaretWidth = 9;
    QXVButtonStyle mArrowButtonStyle = QXVButtonStyle::FlatSVG;
    const void* mLeftArrowSvgData = nullptr;
    size_t mLeftArrowSvgSize = 0;
    const void* mRightArrowSvgData = nullptr;
    size_t mRightArrowSvgSize = 0;
    int mRightArrowColourMode = 1;
    const void* mCaretSvgData = nullptr;
    size_t mCaretSvgSize = 0;
    bool mShowShadow = true;
    QXVNewShadows::QXVNewShadowsMode mShadowMode = 10;

protected:
    // The parts every look shares, drawn over its container: the separators and the caret, each
    // when switched on.
    void _paintSeparatorsAndCaret (juce::Graphics& g, int width, int height);

    JUCE_DECLARE_NON_COPYABLE (QXVDropdownStyleBase)
};
