/*
 * Fills a dropdown style with its default colours, font and embedded arrow and caret icons, and
 * works out the geometry its looks share: separator positions mirrored from each edge, and the
 * centre of the caret. Looks call _paintSeparatorsAndCaret after drawing their container. The
 * caret icon is loaded from mCaretSvgData on each paint, so a view that swaps that data sees the
 * new icon at the next repaint.
 */
#include "QXVDropdownStyleBase.h"

#include "QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

QXVDropdownStyleBase::QXVDropdownStyleBase()
    : mArrowColours { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 },
      mSeparatorColour (Colors::MONO_400),
      mFont (Fonts::INTERTEXT_SM),
      mTextColour (Colors::MONO_000),
      mLeftArrowSvgData (BinaryData::Arrow_Icon_Left_svg),
      mLeftArrowSvgSize ((size_t) BinaryData::Arrow_Icon_Left_svgSize),
      mRightArrowSvgData (BinaryData::Arrow_Icon_Right_svg),
      mRightArrowSvgSize ((size_t) BinaryData::Arrow_Icon_Right_svgSize),
      mCaretSvgData (BinaryData::Arrow_Down_svg),
      mCaretSvgSize ((size_t) BinaryData::Arrow_Down_svgSize)
{
}

QXVDropdownStyleBase::~QXVDropdownStyleBase() = default;

// With the default inset of 5 and arrow width of 15, the left line lies at x = 25 and, on a
// dropdown 200 wide, the right one lies at 175.
float QXVDropdownStyleBase::getLeftSeparatorX() const { return (float) (2 * mInset + mArrowWidth); }

float QXVDropdownStyleBase::getRightSeparatorX (int width) const { return (float) (width - (2 * mInset + mArrowWidth)); }

juce::Point<int> QXVDropdownStyleBase::getCaretCentre (int width, int height) const
{
    // With the defaults on a dropdown of 200 by 30, the centre is 200 - 30 - 9 - 1 + 4 = 164
    // across and 15 down.
    return { width - 2 * mArrowWidth - mCaretWidth - 1 + mCaretWidth / 2, height / 2 };
}

void QXVDropdownStyleBase::_paintSeparatorsAndCaret (juce::Graphics& g, int width, int height)
{
    if (mShowSeparators)
    {
        g.setColour (mSeparatorColour);
        // The lines span the middle 60 percent of the height.
        const auto top = 0.2f * (float) height;
        const auto bottom = 0.8f * (float) height;
        for (const auto x : { getLeftSeparatorX(), getRightSeparatorX (width) })
            g.drawLine (x, top, x, bottom, 1.0f);
    }

    if (mShowCaret)
    {
        mCaretSvg.setData (mCaretSvgData, mCaretSvgSize);
        mCaretSvg.setColour (mArrowColours[0], false);
        const auto centre = getCaretCentre (width, height).toFloat();
        mCaretSvg.paintSVG (g, { centre.x, centre.y, 0.0f, 0.0f }, juce::Justification::centred, 1.0f);
    }
}
