#pragma once

#include "ui/toolkit/QXVButton.h"

// The save button of the preset bar: which node's sound it saves, and into which sub-preset group.
// Saving itself is not built yet; a press only presses the button.
class QXVTopBarSaveButton : public QXVButton
{
public:
    explicit QXVTopBarSaveButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarSaveButton() override;

    int mNodeID = -1;
    juce::String mSubPresetGroupName;
    bool mSubPresetMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarSaveButton)
};
