#pragma once

#include "QXVParameterControlBase.h"
#include "QXVValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

// The combo box of a dropdown, bound to one parameter (the choice is written as the parameter's
// value) or to one integer property of a node, session or settings tree. It follows the bound
// value without writing back; only the user's choice and the arrows write. Message thread only.
class QXVDropdownBase : public juce::ComboBox,
                        public juce::ComboBox::Listener,
                        public QXVParameterControlBase,
                        public QXVValueTreeControlBase
{
public:
    explicit QXVDropdownBase (QXVProcessorInterface* processorInterface);
    ~QXVDropdownBase() override;

    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void showPopup() override;

    // Disables every excluded id that is enabled and returns those ids, so the caller can enable
    // them again.
    std::vector<int> _disableExcludedIds();

    // Whether the session holds the bound property or the bound parameter as locked.
    bool isBoundValueLocked();

    // The one-item lock menu of a property-bound dropdown and what its choice does; the menu is
    // shown asynchronously and a result that arrives after the dropdown is gone does nothing.
    juce::PopupMenu createLockMenu();
    void applyLockMenuResult (int result);

    // A right-button press, or any press with the control key.
    static bool isMenuClick (const juce::MouseEvent& e);

    std::function<void()> mOnPropertyChange;
    bool mUseItemIds = false;
    bool mFadeOnChange = false;
    bool mLabelHoverDimming = false;
    // The shown text in upper case (the items keep their own spelling).
    bool mUpperCaseText = false;
    bool mShowOptionsMenu = true;
    bool mTickSubMenuHeaders = true;
    std::set<int> mExcludedIds;
    juce::StringArray mLabelStripList;

private:
    QXVProcessorInterface* _processor() const { return QXVValueTreeControlBase::mProcessorInterface; }
    int _firstNodeID() const { return mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst(); }
    void _writeProperty (int value);
    void _showValue (int value);

    JUCE_DECLARE_NON_COPYABLE (QXVDropdownBase)
};
