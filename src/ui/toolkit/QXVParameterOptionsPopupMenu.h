#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QXVComponent;
class QXVParameterControlBase;

// The right-click menu of a control bound to a parameter: view it in the modulation matrix, reset
// it to its default, lock or unlock it for the session. Built on the caller's stack; showAt opens
// it without blocking and carries out the choice when it arrives, unless the control has gone by
// then.
class QXVParameterOptionsPopupMenu
{
public:
    enum ItemID
    {
        ViewInModMatrixItem = 1,
        ResetItem = 2,
        LockItem = 3
    };

    QXVParameterOptionsPopupMenu (QXVParameterControlBase* control, bool allowModMatrixItem);

    // Opens the menu at the event's position inside the component (the control's own component,
    // or the component that encloses it).
    void showAt (QXVComponent* component, const juce::MouseEvent& event);

    const juce::PopupMenu& getMenu() const noexcept { return mMenu; }

    // Carries out a chosen item id (0: dismissed) for the control shown in the component.
    static void applyChoice (int choice, QXVParameterControlBase& control, QXVComponent& component);

private:
    juce::PopupMenu mMenu;
    int mParameterIndex = -1;
    QXVParameterControlBase* mControl = nullptr;
};
