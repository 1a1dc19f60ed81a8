#pragma once

#include "QXVDropdownStyleBase.h"

// The flat look the views use with centred text between small arrows; it paints like QXVDD_FlatText.
class QXVDD_FlatTextCentered : public QXVDropdownStyleBase
{
public:
    QXVDD_FlatTextCentered() = default;
    ~QXVDD_FlatTextCentered() override = default;

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, bool isMouseOver, juce::String text,
                         QXVProcessorInterface* processorInterface) override;
};
