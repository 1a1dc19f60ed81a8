/*
 * Paints no container, only the separators and caret sized to the bounds.
 */
#include "QXVDD_FlatText.h"

void QXVDD_FlatText::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path, bool, juce::String, QXVProcessorInterface*)
{
    _paintSeparatorsAndCaret (g, bounds.getWidth(), bounds.getHeight());
}
