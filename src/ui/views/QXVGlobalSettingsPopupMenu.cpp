#include "QXVGlobalSettingsPopupMenu.h"

QXVGlobalSettingsPopupMenu::QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

QXVGlobalSettingsPopupMenu::~QXVGlobalSettingsPopupMenu() = default;

void QXVGlobalSettingsPopupMenu::showAt (juce::Component* target)
{
    showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target));
}

int QXVGlobalSettingsPopupMenu::getNumItems() const { return juce::PopupMenu::getNumItems(); }
