/*
 * Binds a combo box to a parameter, a value-tree property, or both. Incoming values are shown
 * through _showValue without notification. A user's choice arrives in comboBoxChanged, which
 * writes the parameter as a gesture and the property through _writeProperty, inside the
 * processor's fade when asked. A menu click opens a lock menu for a property or the parameter's
 * options menu, and showPopup ticks the submenu headers that hold the selection.
 */
#include "QXVDropdownBase.h"

#include "QXVComponent.h"
#include "QXVParameterOptionsPopupMenu.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"

#include <optional>

QXVDropdownBase::QXVDropdownBase (QXVProcessorInterface* processorInterface)
    : juce::ComboBox (juce::String()), QXVParameterControlBase (processorInterface), QXVValueTreeControlBase (processorInterface)
{
    // The box listens to itself, so comboBoxChanged hears each selection change.
    addListener (this);
    setWantsKeyboardFocus (false);
    setOpaque (false);
    mShowLockMenu = true;
    mShowLockOption = true;
}

QXVDropdownBase::~QXVDropdownBase()
{
    setLookAndFeel (nullptr);
}

void QXVDropdownBase::updateFromParameter (float, float mappedValue)
{
    // The mapped value is rounded to the nearest id or index, so 2.6 shows 3.
    _showValue (juce::roundToInt (mappedValue));
}

void QXVDropdownBase::updateFromValueTree (const juce::Identifier&)
{
    _showValue ((int) getCurrentPropertyValue());
}

void QXVDropdownBase::_showValue (int value)
{
    // As an index, the value names the item at that place; no item there selects nothing.
    if (! mUseItemIds)
        value = getItemId (value);

    // Without a notification, comboBoxChanged does not run, so showing a value never writes it
    // back.
    setSelectedId (value, juce::dontSendNotification);
    // The children are repainted too, so the text label shows the new choice.
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

void QXVDropdownBase::comboBoxChanged (juce::ComboBox*)
{
    // An id of 0 or an index of -1 means nothing is selected.
    const int value = mUseItemIds ? getSelectedId() : getSelectedItemIndex();
    // Nothing selected: nothing to write.
    if ((mUseItemIds && value == 0) || (! mUseItemIds && value < 0))
        return;

    auto* processor = _processor();
    // The fade wraps both writes, and only when the box is bound, fading is asked for, and a
    // processor exists.
    const bool fade = (mIsConnected || ! mPropertyID.isNull()) && mFadeOnChange && processor != nullptr;
    if (fade)
        processor->waitForFadeout();

    if (mIsConnected && mParameter != nullptr)
        writeParameterAsGesture ((float) mParameter->getCurrentMapping().range.convertTo0to1 ((double) value));

    if (! mPropertyID.isNull())
        _writeProperty (value);

    if (fade)
        processor->fadeIn();
}

void QXVDropdownBase::_writeProperty (int value)
{
    auto* processor = _processor();
    // The node's audio thread needs its callback lock to produce the fade, so the fade-out is
    // awaited before the lock is taken and the fade-in started after it is released.
    if (mFadeOnPropertyChange && processor != nullptr)
        processor->waitForFadeout();

    {
        // With an on-change function the write and the function run between two blocks of the
        // node. Trees that belong to no node (session, settings) have no lock to take.
        std::optional<juce::ScopedLock> nodeLock;
        if (mOnPropertyChange)
        {
            auto* graph = processor != nullptr ? processor->getAudioGraphManagerInterface() : nullptr;
            // If no node is found for the first node id, the write runs without a lock.
            if (auto* node = graph != nullptr ? graph->getNodeProcessor (_firstNodeID()) : nullptr)
                nodeLock.emplace (node->getCallbackLock());
        }

        auto& tree = _getBoundTree();
        // An invalid tree skips the write, but the on-change function still runs.
        if (tree.isValid())
            tree.setProperty (mPropertyID, value, nullptr);

        if (mOnPropertyChange)
            mOnPropertyChange();
    }

    // The lock's scope has closed, so the fade-in starts with the lock released.
    if (mFadeOnPropertyChange && processor != nullptr)
        processor->fadeIn();
}

std::vector<int> QXVDropdownBase::_disableExcludedIds()
{
    // Only the ids this call disabled are returned, so excluded ids that were already disabled
    // stay disabled after the caller re-enables the list.
    std::vector<int> disabled;
    for (const auto id : mExcludedIds)
    {
        if (isItemEnabled (id))
        {
            setItemEnabled (id, false);
            disabled.push_back (id);
        }
    }
    return disabled;
}

bool QXVDropdownBase::isBoundValueLocked()
{
    auto* processor = _processor();
    auto* session = processor != nullptr ? processor->getSessionInfo() : nullptr;
    if (session == nullptr)
        return false;

    // The property lock is checked first. The parameter lock needs a connection and an index
    // within the parameter string ids, and isPositiveAndBelow rejects negative indexes.
    if (! mPropertyID.isNull() && session->isPropertyLocked (_firstNodeID(), mPropertyID))
        return true;

    const auto& ids = QXVParameters::StringID;
    return mIsConnected && juce::isPositiveAndBelow (mParameterIndex, ids.size()) && session->isParameterLocked (ids[mParameterIndex]);
}

bool QXVDropdownBase::isMenuClick (const juce::MouseEvent& e)
{
    // A right click and a Ctrl-click both count as a menu click.
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}

juce::PopupMenu QXVDropdownBase::createLockMenu()
{
    auto* processor = _processor();
    auto* session = processor != nullptr ? processor->getSessionInfo() : nullptr;
    // Without a session the property counts as unlocked, and the menu offers "Lock".
    const bool locked = session != nullptr && session->isPropertyLocked (_firstNodeID(), mPropertyID);

    juce::PopupMenu menu;
    // The menu has a single item with id 1; dismissing it returns 0, which applyLockMenuResult
    // ignores.
    menu.addItem (1, locked ? "Unlock" : "Lock");
    return menu;
}

void QXVDropdownBase::applyLockMenuResult (int result)
{
    auto* processor = _processor();
    auto* session = processor != nullptr ? processor->getSessionInfo() : nullptr;
    if (result != 1 || session == nullptr || mPropertyID.isNull())
        return;

    const auto nodeID = _firstNodeID();
    // The lock state is flipped: locked becomes unlocked and the other way round.
    session->setPropertyLocked (nodeID, mPropertyID, ! session->isPropertyLocked (nodeID, mPropertyID));
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

void QXVDropdownBase::mouseDown (const juce::MouseEvent& e)
{
    // Ordinary clicks, and all clicks while the options menu is off, open the list as usual.
    if (! isMenuClick (e) || ! mShowOptionsMenu)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }

    if (! mPropertyID.isNull())
    {
        // A property-bound box with the lock menu off ignores the menu click, and the list does
        // not open.
        if (! mShowLockMenu)
            return;

        const auto pressOnScreen = e.getScreenPosition();
        // The menu is asynchronous, so the box may be deleted before a choice arrives; the safe
        // pointer is then null and the result is dropped.
        juce::Component::SafePointer<QXVDropdownBase> self (this);
        createLockMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ pressOnScreen.x, pressOnScreen.y, 0, 0 }),
                                        [self] (int result)
                                        {
                                            if (auto* dropdown = self.getComponent())
                                                dropdown->applyLockMenuResult (result);
                                        });
        return;
    }

    // A parameter-bound box offers the parameter's own menu: reset and lock.
    if (mIsConnected)
        if (auto* parent = dynamic_cast<QXVComponent*> (getParentComponent()))
            QXVParameterOptionsPopupMenu (this, false).showAt (parent, e);
}

void QXVDropdownBase::showPopup()
{
    // A selected id of 0 means nothing is selected, and the headers are left untouched.
    const auto selected = getSelectedId();
    if (mTickSubMenuHeaders && selected != 0)
    {
        const auto holdsSelected = [selected] (const juce::PopupMenu& subMenu)
        {
            // Passing true makes the iterator search nested submenus, so a header is ticked when
            // its submenu holds the selection at any depth.
            for (juce::PopupMenu::MenuItemIterator items (subMenu, true); items.next();)
                if (items.getItem().itemID == selected)
                    return true;
            return false;
        };

        // Only the top-level entries are visited. Each header is ticked, or unticked, by whether
        // its submenu holds the selection.
        for (juce::PopupMenu::MenuItemIterator entries (*getRootMenu()); entries.next();)
        {
            auto& entry = entries.getItem();
            if (entry.subMenu != nullptr)
                entry.isTicked = holdsSelected (*entry.subMenu);
        }
    }
    juce::ComboBox::showPopup();
}
