/*
 * Sizes the face and modulation-ring layers to the group's whole area and repaints either all
 * layers or just the animated rings; either layer may still be null.
 */
#include "QXVRotaryKnobLayerGroup.h"

QXVRotaryKnobLayerGroup::~QXVRotaryKnobLayerGroup()
{
    mModulationRings.reset();
    mKnobFace.reset();
}

void QXVRotaryKnobLayerGroup::resized()
{
    // Both layers get identical bounds, so their painting coordinates match; null layers are
    // skipped so resizing before creation is harmless.
    for (auto* layer : { static_cast<juce::Component*> (mKnobFace.get()), static_cast<juce::Component*> (mModulationRings.get()) })
        if (layer != nullptr)
            layer->setBounds (getLocalBounds());
}

void QXVRotaryKnobLayerGroup::repaintAnimatedLayers()
{
    if (mModulationRings != nullptr)
        mModulationRings->repaint();
}

void QXVRotaryKnobLayerGroup::repaintAllLayers()
{
    if (mKnobFace != nullptr)
        mKnobFace->repaint();
    repaintAnimatedLayers();
}
