#pragma once

#include "QXVDropdownStyleBase.h"

// The flat look: no container, only the separators and the caret when switched on.
class QXVDD_FlatText : public QXVDropdownStyleBase
{
public:
    QXVDD_FlatText() = default;
    ~QXVDD_FlatText() override = default;

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, bool isMouseOver, juce::String text,
                         QXVProcessorInterface* processorInterface) override;
};
