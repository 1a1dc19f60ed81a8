/*
 * Paints the raised container. The pill is filled with a gradient running down the centre from
 * MONO_600 to MONO_700 and stroked 1 px wide with a MONO_400 to MONO_600 gradient, then the
 * separators and caret are drawn over it.
 */
#include "QXVDD_DarkPrimary.h"

#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

void QXVDD_DarkPrimary::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, bool, juce::String,
                                        QXVProcessorInterface*)
{
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();

    g.setGradientFill (juce::ColourGradient (Colors::MONO_600, w / 2.0f, 0.0f, Colors::MONO_700, w / 2.0f, h, false));
    g.fillPath (containerPath);
    g.setGradientFill (juce::ColourGradient (Colors::MONO_400, w / 2.0f, 0.0f, Colors::MONO_600, w / 2.0f, h, false));
    g.strokePath (containerPath, juce::PathStrokeType (1.0f));

    _paintSeparatorsAndCaret (g, bounds.getWidth(), bounds.getHeight());
}
