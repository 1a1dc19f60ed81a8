/*
 * JUCE's tooltip window, not opaque behind its tips, giving no tip while mTooltipsEnabled is
 * false.
 */
#include "QXVTooltipWindow.h"

QXVTooltipWindow::QXVTooltipWindow (juce::Component* parent, int delayMilliseconds) : juce::TooltipWindow (parent, delayMilliseconds)
{
    setOpaque (false);
}

juce::String QXVTooltipWindow::getTipFor (juce::Component& component)
{
    if (! mTooltipsEnabled)
        return {};
    return juce::TooltipWindow::getTipFor (component);
}
