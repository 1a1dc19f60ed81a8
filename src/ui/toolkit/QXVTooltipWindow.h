#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window: JUCE's, with the machine-wide tooltip switch as one more condition.
// The tips are drawn by the program's look-and-feel.
class QXVTooltipWindow : public juce::TooltipWindow
{
public:
    explicit QXVTooltipWindow (juce::Component* parent, int delayMilliseconds = 750);

    // Empty while tips are switched off; otherwise JUCE's rule: the process is in front, no mouse
    // button is down, and the component is a tooltip client not blocked by a modal component.
    juce::String getTipFor (juce::Component& component) override;

    // Copied from the machine-wide setting by the editor; read at every tip lookup.
    bool mTooltipsEnabled = false;

    JUCE_DECLARE_NON_COPYABLE (QXVTooltipWindow)
};
