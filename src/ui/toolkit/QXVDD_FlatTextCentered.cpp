/*
 * Paints exactly as the flat style does: only the separators and caret over the bounds.
 */
#include "QXVDD_FlatTextCentered.h"

void QXVDD_FlatTextCentered::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path, bool, juce::String, QXVProcessorInterface*)
{
    _paintSeparatorsAndCaret (g, bounds.getWidth(), bounds.getHeight());
}
