/*
 * Keeps the toggle in step with the shared tooltip setting: a press flips the stored value, shows
 * it, and posts TOOLTIP_STATE_CHANGED so every listening toggle rereads the setting.
 */
#include "QXVTopBarTooltipButton.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessage.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"

QXVTopBarTooltipButton::QXVTopBarTooltipButton (QXVProcessorInterface* processorInterface)
    : QXVButton (processorInterface), QXVMessageListener (processorInterface)
{
    setToggleState (_readSetting(), juce::dontSendNotification);
    listenToMessage ("TOOLTIP_STATE_CHANGED");
}

QXVTopBarTooltipButton::~QXVTopBarTooltipButton() = default;

bool QXVTopBarTooltipButton::_readSetting() const
{
    return (bool) getProcessorInterface()->getGlobalInfo()->getSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, false);
}

void QXVTopBarTooltipButton::mouseDown (const juce::MouseEvent& e)
{
    QXVButton::mouseDown (e);
    // Negates the stored setting, not the button's own state, so a toggle that fell out of step
    // still writes the opposite of what is stored.
    const bool newState = ! _readSetting();
    getProcessorInterface()->getGlobalInfo()->setSetting (QXVGlobalInfoDefines::TOOLTIP_STATE, newState);
    setToggleState (newState, juce::dontSendNotification);
    getProcessorInterface()->getMessageManagerInterface()->postMessage ("TOOLTIP_STATE_CHANGED");
}

void QXVTopBarTooltipButton::messageReceived (const QXVMessage*)
{
    setToggleState (_readSetting(), juce::dontSendNotification);
}
