#pragma once

#include "QXVButton.h"
#include "QXVComponent.h"
#include "QXVDD_LookAndFeel.h"
#include "QXVDropdownBase.h"
#include "QXVDropdownStyleBase.h"

#include <functional>
#include <memory>

// The program's choice widget: a pill-shaped container holding the combo box, optionally between a
// previous and a next arrow. Its look is the owned style; after replacing the style or changing
// its fields, call updateFromDropdownStyle.
class QXVDropdown : public QXVComponent
{
public:
    explicit QXVDropdown (QXVProcessorInterface* processorInterface);
    ~QXVDropdown() override;

    void updateFromDropdownStyle();

    // The arrows' step: +1 to the next enabled item, -1 to the previous one, wrapping at both ends
    // and skipping excluded ids. The choice is written through the combo box's notification.
    void stepSelection (int direction);

    void resized() override;
    void paint (juce::Graphics& g) override;

    std::function<void (const juce::MouseEvent&)> mOnMouseDown;
    std::unique_ptr<QXVDropdownBase> mComboBox;
    std::unique_ptr<QXVButton> mLeftArrowButton;
    std::unique_ptr<QXVButton> mRightArrowButton;
    juce::Path mContainerPath;
    std::unique_ptr<QXVDD_LookAndFeel> mLookAndFeel;
    std::unique_ptr<QXVDropdownStyleBase> mDropdownStyle;

private:
    // Hears every press on the dropdown and its nested children exactly once. The dropdown does
    // not listen to itself: JUCE would hand it each press on itself twice, as its own event and
    // again through its listener list.
    struct PressListener : juce::MouseListener
    {
        explicit PressListener (QXVDropdown& owner) : mOwner (owner) {}
        void mouseDown (const juce::MouseEvent& e) override { mOwner._reportPress (e); }
        QXVDropdown& mOwner;
    };

    void _reportPress (const juce::MouseEvent& e);

    PressListener mPressListener { *this };

    JUCE_DECLARE_NON_COPYABLE (QXVDropdown)
};
