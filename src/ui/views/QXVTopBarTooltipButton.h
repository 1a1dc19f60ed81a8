#pragma once

#include "frame/QXVMessageListener.h"
#include "ui/toolkit/QXVButton.h"

// Switches tooltips on and off for every editor: the state is the machine-wide setting, and every
// open toggle follows it when one of them changes it.
class QXVTopBarTooltipButton : public QXVButton,
                               public QXVMessageListener
{
public:
    explicit QXVTopBarTooltipButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarTooltipButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void messageReceived (const QXVMessage* message) override;

private:
    bool _readSetting() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarTooltipButton)
};
