/*
 * Implements the shared linear-slider group. The constructor keeps the geometry and lets clicks
 * pass through. resized stretches every present layer to the group's full bounds. The two repaint
 * methods walk the same four optional layers and skip any that were never created.
 */
#include "QXVSliderLayerGroupBase.h"

#include "ui/toolkit/QXVInterfaceDefines.h"

QXVSliderLayerGroupBase::QXVSliderLayerGroupBase (const Geometry& geometry) : mGeometry (geometry)
{
    // Neither the group nor its children take clicks, so mouse events go to whatever lies behind
    // the group.
    setInterceptsMouseClicks (false, false);
}

QXVSliderLayerGroupBase::~QXVSliderLayerGroupBase() = default;

juce::Font QXVSliderLayerGroupBase::getLabelFont() const
{
    return mGeometry.smallLabelFont ? QXVInterfaceDefines::Fonts::INTERTEXT_XSM.get() : QXVInterfaceDefines::Fonts::INTERTEXT_SM.get();
}

void QXVSliderLayerGroupBase::resized()
{
    for (auto* layer : { (juce::Component*) mTrack.get(), (juce::Component*) mThumb.get(), (juce::Component*) mModulationLines.get(),
                         (juce::Component*) mModulationLines2.get() })
        if (layer != nullptr)
            layer->setBounds (getLocalBounds());
}

void QXVSliderLayerGroupBase::repaintAnimatedLayers()
{
    // Per frame only the modulation lines redraw, plus the track when the group is not buffered to
    // an image; the thumb waits for repaintAllLayers.
    for (auto* lines : { mModulationLines.get(), mModulationLines2.get() })
        if (lines != nullptr)
            lines->repaint();
    // The groups that must not be cached are the meter groups: their track's meter moves every frame.
    if (! mGeometry.bufferToImage && mTrack != nullptr)
        mTrack->repaint();
}

void QXVSliderLayerGroupBase::repaintAllLayers()
{
    for (auto* layer : { (juce::Component*) mTrack.get(), (juce::Component*) mThumb.get(), (juce::Component*) mModulationLines.get(),
                         (juce::Component*) mModulationLines2.get() })
        if (layer != nullptr)
            layer->repaint();
}
