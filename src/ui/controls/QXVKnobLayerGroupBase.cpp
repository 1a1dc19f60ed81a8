/*
 * Base answers for a style's layer group: vertical drag, a fixed size, caching as an image, a
 * label 0.8 of the container's width in the small text font, centred at the bottom, plus dark and
 * light label colours; each is virtual for a style to replace.
 */
#include "QXVKnobLayerGroupBase.h"

#include "ui/toolkit/QXVInterfaceDefines.h"

QXVKnobLayerGroupBase::QXVKnobLayerGroupBase()
{
    // The group lies over the knob, so clicks meant for the knob must pass through it.
    setInterceptsMouseClicks (false, false);
}

int QXVKnobLayerGroupBase::getDragType() const { return juce::Slider::LinearVertical; }
juce::Colour QXVKnobLayerGroupBase::getLabelColorDark() const { return QXVInterfaceDefines::Colors::MONO_600; }
juce::Colour QXVKnobLayerGroupBase::getLabelColorLight() const { return QXVInterfaceDefines::Colors::MONO_100; }
bool QXVKnobLayerGroupBase::hasFixedSize() const { return true; }
bool QXVKnobLayerGroupBase::shouldBufferToImage() const { return true; }
bool QXVKnobLayerGroupBase::hasLabel() const { return true; }
float QXVKnobLayerGroupBase::getLabelWidth() const { return 0.8f; }
int QXVKnobLayerGroupBase::getLabelY() const { return 0; }
juce::Font QXVKnobLayerGroupBase::getLabelFont() const { return QXVInterfaceDefines::Fonts::INTERTEXT_SM; }
int QXVKnobLayerGroupBase::getLabelJustification() const { return juce::Justification::centredBottom; }
QXVKnobLayerGroupBase::LabelLayout QXVKnobLayerGroupBase::getLabelLayout() const { return centredInContainer; }
