#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The generic part of a settings menu: items registered with a tick predicate and an action, and
// developer toggles. The ticks are worked out afresh each time the menu opens, so they show the
// settings as they are now, whoever changed them. Message thread only.
class QXVGlobalSettingsPopupMenuBase : public QXVProcessorAccess,
                                       private juce::PopupMenu
{
public:
    using Action = std::function<void()>;
    using TickPredicate = std::function<bool()>;

    explicit QXVGlobalSettingsPopupMenuBase (QXVProcessorInterface* processorInterface);
    virtual ~QXVGlobalSettingsPopupMenuBase();

    // An enabled item with the next free id (ids count from 1 over the whole menu, submenus
    // included), registered with its action and tick predicate. The caller adds it where it
    // belongs. The flag has no effect.
    juce::PopupMenu::Item _createRegisteredItem (const juce::String& text, Action action, TickPredicate tick, bool flag = false);

    // A developer toggle at the top level, shown only in developer mode and only for a feature name
    // in upper case without spaces; a feature the settings lack is created switched off. Picking it
    // flips the feature and posts the message, when there is one, with the new value.
    void addDevFeatureItem (const juce::Identifier& feature, const juce::String& message);

    // The ids whose tick predicate holds now.
    juce::Array<int> _getTickedItemIds() const;
    // Ticks exactly the items whose predicate holds, in every submenu; all others are unticked.
    void _refreshTicks();
    // Runs the action of the registered item with that id; 0 (dismissed) and unknown ids do nothing.
    void _applyResult (int itemId);

    // Refreshes the ticks and opens the menu at the component; the pick is applied when the menu
    // closes, unless the menu is gone by then.
    void showAt (juce::Component* target);

    const juce::PopupMenu& getMenu() const noexcept { return *this; }
    int getNumItems() const;

protected:
    juce::PopupMenu& _getRootMenu() noexcept { return *this; }
    // The component the menu was last opened at, while it exists: what the menu's items open
    // (a dialog) shows in its editor.
    juce::Component* _getTarget() const noexcept { return mTarget.getComponent(); }

private:
    struct Entry
    {
        int itemId;
        TickPredicate tick;
        Action action;
    };
    std::vector<Entry> mRegistry;
    juce::Component::SafePointer<juce::Component> mTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVGlobalSettingsPopupMenuBase)
    JUCE_DECLARE_NON_COPYABLE (QXVGlobalSettingsPopupMenuBase)
};
