#pragma once

#include "QXVDropdownStyleBase.h"

// The raised look: a dark vertical gradient in a pill with a lighter outline.
class QXVDD_DarkPrimary : public QXVDropdownStyleBase
{
public:
    QXVDD_DarkPrimary() = default;
    ~QXVDD_DarkPrimary() override = default;

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, bool isMouseOver, juce::String text,
                         QXVProcessorInterface* processorInterface) override;
};
