/*
 * Keeps a registry of menu entries (an id, a tick predicate and an action) next to the PopupMenu
 * this class privately is. Callers create items with _createRegisteredItem and add them
 * themselves. showAt recomputes every tick from the registry and opens the menu asynchronously.
 * When the menu closes, _applyResult finds the picked id and runs its action. Developer toggles
 * are registered items whose state lives in the global info, so their ticks follow changes made
 * anywhere.
 */
#include "QXVGlobalSettingsPopupMenuBase.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVStringHelpers.h"

QXVGlobalSettingsPopupMenuBase::QXVGlobalSettingsPopupMenuBase (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface)
{
}

QXVGlobalSettingsPopupMenuBase::~QXVGlobalSettingsPopupMenuBase()
{
    // The tick predicates and actions go before the items they belong to.
    mRegistry.clear();
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenuBase::_createRegisteredItem (const juce::String& text, Action action, TickPredicate tick, bool)
{
    // Ids are the registry size plus one, so the first item gets 1 and the third gets 3. Id 0 is
    // left for a dismissed menu, which matches no entry. Ids stay unique only because entries are
    // never removed one by one; the destructor clears them all at once.
    const int itemId = (int) mRegistry.size() + 1;
    // The action stays in the registry: JUCE would run an item's own action after the menu closed
    // even when this menu is gone by then.
    mRegistry.push_back ({ itemId, std::move (tick), std::move (action) });

    juce::PopupMenu::Item item (text);
    item.itemID = itemId;
    item.isEnabled = true;
    return item;
}

void QXVGlobalSettingsPopupMenuBase::addDevFeatureItem (const juce::Identifier& feature, const juce::String& message)
{
    auto* processor = getProcessorInterface();
    auto* settings = processor->getGlobalInfo();
    const auto name = feature.toString();
    // Returns without adding anything when there are no settings, developer mode is off, or the
    // name has a space or a lowercase letter. For example, "SHOW_FPS" passes, while "Show_FPS" and
    // "SHOW FPS" do not.
    if (settings == nullptr || ! settings->isDevFeaturesModeOn() || name.containsChar (' ') || name != name.toUpperCase())
        return;

    // Storing a missing feature as false gives both the tick predicate and the toggle a defined
    // value to read.
    if (! settings->hasDevFeature (feature))
        settings->setDevFeatureValue (feature, false);

    // Underscores become spaces before sentence casing, so the label is "Dev | " followed by a
    // readable form of the feature name.
    const auto text = "Dev | " + QXVStringHelpers::toSentenceCase (name.replaceCharacter ('_', ' '), true, true);
    addItem (_createRegisteredItem (
        text,
        [processor, feature, message] {
            // The action captures the processor rather than this, and fetches the global info
            // afresh each time it runs from _applyResult.
            auto* globalInfo = processor->getGlobalInfo();
            const bool value = ! globalInfo->getDevFeatureValue (feature);
            globalInfo->setDevFeatureValue (feature, value);
            // With an empty message the toggle only flips the stored value.
            if (message.isNotEmpty())
                processor->getMessageManagerInterface()->postMessage (message, value);
        },
        [processor, feature] { return processor->getGlobalInfo()->getDevFeatureValue (feature); }));
}

juce::Array<int> QXVGlobalSettingsPopupMenuBase::_getTickedItemIds() const
{
    juce::Array<int> ticked;
    // Entries without a tick predicate are never ticked.
    for (const auto& entry : mRegistry)
        if (entry.tick && entry.tick())
            ticked.add (entry.itemId);
    return ticked;
}

void QXVGlobalSettingsPopupMenuBase::_refreshTicks()
{
    const auto ticked = _getTickedItemIds();
    // The true argument makes the iterator descend into submenus, which is needed because ids run
    // across the whole menu.
    for (juce::PopupMenu::MenuItemIterator it (*this, true); it.next();)
    {
        auto& item = it.getItem();
        // Items with id 0, such as separators and submenu headings, are never ticked.
        item.isTicked = item.itemID != 0 && ticked.contains (item.itemID);
    }
}

void QXVGlobalSettingsPopupMenuBase::_applyResult (int itemId)
{
    for (const auto& entry : mRegistry)
    {
        // Only the first entry with that id runs, and ids are unique.
        if (entry.itemId == itemId)
        {
            // A copy, so that an action which registers items cannot pull the function from under itself.
            const auto action = entry.action;
            if (action)
                action();
            return;
        }
    }
}

void QXVGlobalSettingsPopupMenuBase::showAt (juce::Component* target)
{
    // Ticks are computed just before opening, so they show the settings as they are at that
    // moment.
    _refreshTicks();
    mTarget = target;
    juce::WeakReference<QXVGlobalSettingsPopupMenuBase> weakThis (this);
    // The result arrives after showAt has returned; the weak reference turns the callback into a
    // no-op if this menu was destroyed in the meantime.
    showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [weakThis] (int result) {
        if (auto* menu = weakThis.get())
            menu->_applyResult (result);
    });
}

// PopupMenu is a private base, so this forwards its item count to public callers.
int QXVGlobalSettingsPopupMenuBase::getNumItems() const { return juce::PopupMenu::getNumItems(); }
