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
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (const juce::MouseEvent&)> mOnMouseDown;
    std::unique_ptr<QXVDropdownBase> mComboBox;
    std::unique_ptr<QXVButton> mLeftArrowButton;
    std::unique_ptr<QXVButton> mRightArrowButton;
    juce::Path mContainerPath;
    std::unique_ptr<QXVDD_LookAndFeel> mLookAndFeel;
    std::unique_ptr<QXVDropdownStyleBase> mDropdownStyle;

private:
    bool mOwnPressPending = false;

    JUCE_DECLARE_NON_COPYABLE (QXVDropdown)
};
