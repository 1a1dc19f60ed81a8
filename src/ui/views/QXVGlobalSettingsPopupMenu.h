#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The settings menu behind the preset bar's gear. Holds no items yet; opening it shows the empty
// menu at the button and applies nothing.
class QXVGlobalSettingsPopupMenu : public QXVProcessorAccess,
                                   private juce::PopupMenu
{
public:
    explicit QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface);
    ~QXVGlobalSettingsPopupMenu();

    void showAt (juce::Component* target);
    int getNumItems() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVGlobalSettingsPopupMenu)
};
