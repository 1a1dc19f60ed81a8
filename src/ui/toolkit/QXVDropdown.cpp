/*
 * Builds the dropdown from a combo box and two arrow buttons, keeps them in step with the owned
 * style, and routes the arrows to stepSelection. updateFromDropdownStyle rebuilds the
 * look-and-feel and reapplies the arrows' icons, colours and visibility and the shadow settings.
 * It then lays everything out through resized, which also rebuilds the pill path that the style
 * paints and the shadow follows. A press listener on every child forwards presses that are not on
 * an arrow to mOnMouseDown.
 */
#include "QXVDropdown.h"

#include "QXVDD_DarkPrimary.h"

QXVDropdown::QXVDropdown (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface),
      mComboBox (std::make_unique<QXVDropdownBase> (processorInterface)),
      mLeftArrowButton (std::make_unique<QXVButton> (processorInterface)),
      mRightArrowButton (std::make_unique<QXVButton> (processorInterface))
{
    addAndMakeVisible (*mComboBox);
    for (auto* arrow : { mLeftArrowButton.get(), mRightArrowButton.get() })
    {
        // The arrows act as momentary buttons and never keep a toggled state.
        arrow->setClickingTogglesState (false);
        addAndMakeVisible (*arrow);
    }
    mLeftArrowButton->onClick = [this] { stepSelection (-1); };
    mRightArrowButton->onClick = [this] { stepSelection (1); };

    // The default look is the dark primary style with a 15 px text inset and left-aligned text.
    auto style = std::make_unique<QXVDD_DarkPrimary>();
    style->mTextInset = 15;
    style->mJustification = juce::Justification::centredLeft;
    mDropdownStyle = std::move (style);
    updateFromDropdownStyle();

    // The second argument makes presses on nested children reach the listener as well.
    addMouseListener (&mPressListener, true);
    setBufferedToImage (true);
}

QXVDropdown::~QXVDropdown()
{
    removeMouseListener (&mPressListener);
    // Members are destroyed in reverse order, so the look-and-feel goes before the combo box; the
    // box must not point at it by then.
    mComboBox->setLookAndFeel (nullptr);
}

void QXVDropdown::updateFromDropdownStyle()
{
    const auto& style = *mDropdownStyle;

    // The box is detached first, so the old look-and-feel is destroyed only once nothing uses it.
    mComboBox->setLookAndFeel (nullptr);
    auto built = std::make_unique<QXVDD_LookAndFeel> (style, mProcessorInterface);
    std::swap (mLookAndFeel, built);
    built.reset();
    mComboBox->setLookAndFeel (mLookAndFeel.get());

    const std::pair<QXVButton*, std::pair<const void*, size_t>> arrows[] = {
        { mLeftArrowButton.get(), { style.mLeftArrowSvgData, style.mLeftArrowSvgSize } },
        { mRightArrowButton.get(), { style.mRightArrowSvgData, style.mRightArrowSvgSize } },
    };
    for (const auto& [arrow, icon] : arrows)
    {
        arrow->setButtonStyle (style.mArrowButtonStyle);
        arrow->mStyle->icon.setData (icon.first, icon.second);
        // The style's four arrow colours are, in order, off, off under the mouse, on, and on under
        // the mouse.
        arrow->mStyle->colours.offColour = style.mArrowColours[0];
        arrow->mStyle->colours.offHoverColour = style.mArrowColours[1];
        arrow->mStyle->colours.onColour = style.mArrowColours[2];
        arrow->mStyle->colours.onHoverColour = style.mArrowColours[3];
        arrow->setVisible (style.mShowArrows);
        arrow->repaint();
    }
    // Only the right arrow takes the style's recolour mode.
    mRightArrowButton->mStyle->icon.recolourTarget = style.mRightArrowColourMode;

    mShadow->setShadowVisible (style.mShowShadow, false);
    mShadow->setShadowMode (style.mShadowMode);

    resized();
}

void QXVDropdown::stepSelection (int direction)
{
    auto& box = *mComboBox;
    // The excluded ids are disabled for the search so it skips them. Only the ids this call
    // disabled are re-enabled at the end.
    const auto disabled = box._disableExcludedIds();

    // The items' own ids decide, whatever their numbering (0-based, sparse).
    const int n = box.getNumItems();
    bool anyEnabled = false;
    for (int index = 0; index < n && ! anyEnabled; ++index)
        anyEnabled = box.isItemEnabled (box.getItemId (index));

    // When no item is enabled, the selection is left as it is.
    if (anyEnabled)
    {
        // With nothing selected the index is -1, so a forward step lands on 0 and a backward step
        // on n - 1.
        int index = box.getSelectedItemIndex();
        // At most n steps are taken. For example, with n = 4, index 3, a forward step and item 0
        // disabled, the search wraps to 0, skips it, and stops at 1.
        for (int attempt = 0; attempt < n; ++attempt)
        {
            if (direction > 0)
                index = index < n - 1 ? index + 1 : 0;
            else
                index = index <= 0 ? n - 1 : index - 1;
            if (box.isItemEnabled (box.getItemId (index)))
                break;
        }
        box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
    }

    for (const auto id : disabled)
        box.setItemEnabled (id, true);
}

void QXVDropdown::resized()
{
    const auto& style = *mDropdownStyle;
    const int w = getWidth();
    const int h = getHeight();

    mLeftArrowButton->setBounds (style.mInset, 0, style.mArrowWidth, h);
    mRightArrowButton->setBounds (w - style.mInset - style.mArrowWidth, 0, style.mArrowWidth, h);

    // For example, with a text inset of 15, an inset of 4, arrows 20 wide and arrows shown, x = 39
    // and the box is w - 78 wide.
    int x = style.mTextInset;
    if (style.mShowArrows)
        x += style.mInset + style.mArrowWidth;
    mComboBox->setBounds (x, 0, w - 2 * x, h);

    mContainerPath.clear();
    // The half-pixel inset lets the 1 px stroke fall on whole pixels, and a radius of half the
    // height makes the ends round.
    mContainerPath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), (float) h / 2.0f);
    mShadow->setCustomPath (mContainerPath);
}

void QXVDropdown::paint (juce::Graphics& g)
{
    // Passing true counts the mouse over the combo box or an arrow as hovering the dropdown.
    mDropdownStyle->paintContainer (g, getLocalBounds(), mContainerPath, isMouseOverOrDragging (true), mComboBox->getText(),
                                    mProcessorInterface);
}

void QXVDropdown::_reportPress (const juce::MouseEvent& e)
{
    const auto* origin = e.originalComponent;
    // A press on an arrow, or on anything inside one, is left out, so mOnMouseDown hears presses
    // on the text and the container only.
    const bool onArrow = origin != nullptr
                         && (mLeftArrowButton->isParentOf (origin) || origin == mLeftArrowButton.get()
                             || mRightArrowButton->isParentOf (origin) || origin == mRightArrowButton.get());
    if (! onArrow && mOnMouseDown)
        mOnMouseDown (e);
}
