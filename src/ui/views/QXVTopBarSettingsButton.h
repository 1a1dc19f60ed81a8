#pragma once

#include "ui/toolkit/QXVButton.h"

// The gear of the preset bar; the bar installs the click handler that opens the settings menu.
class QXVTopBarSettingsButton : public QXVButton
{
public:
    explicit QXVTopBarSettingsButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarSettingsButton() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarSettingsButton)
};
