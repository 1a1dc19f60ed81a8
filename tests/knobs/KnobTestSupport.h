#pragma once

#include "support/PointerWarp.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test::knobs
{
// The popup menu window JUCE has on the desktop, or null.
inline juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// The texts of the open menu's items, top to bottom (separators left out).
inline juce::StringArray openMenuItems()
{
    juce::StringArray texts;
    if (auto* menu = findOpenMenu())
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler();
                handler != nullptr && handler->getActions().contains (juce::AccessibilityActionType::press))
                texts.add (handler->getTitle());
    return texts;
}

// Chooses an item of the open menu the way a screen reader presses it (JUCE's own trigger path);
// then runs the messages the choice posted.
inline bool chooseOpenMenuItem (const juce::String& text)
{
    if (auto* menu = findOpenMenu())
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            {
                handler->getActions().invoke (juce::AccessibilityActionType::press);
                pumpMessages (30);
                return true;
            }
    return false;
}

// Puts the real pointer over a point of a component (JUCE asks the real pointer for hovering),
// then sends the move through the window.
inline void hover (TestWindow& window, juce::Component& target, juce::Point<float> position)
{
    const auto screen = target.localPointToGlobal (position).roundToInt();
    warpPointerTo (screen.x, screen.y);
    window.moveMouse (target, position);
    pumpMessages (20);
}

inline void dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (30);
}
} // namespace orbitone::test::knobs
