/*
 * Declares the base for linear-slider layer groups. A subclass passes one fixed Geometry to the
 * constructor, and every query from the container is answered straight from the stored copy. The
 * four layer pointers are public, are filled in from outside and may stay null. Layout and repaint
 * code treat a null layer as absent.
 */
#pragma once

#include "QXVKnobLayerBase.h"
#include "QXVKnobLayerGroupBase.h"
#include "QXVSliderModulationLines.h"

#include <memory>

// What the eight linear-slider groups share: their layers (track, thumb and one or two modulation-lines
// layers, stacked by the factory), full-size layout, repaints, and the geometry that each group answers the
// container with.
class QXVSliderLayerGroupBase : public QXVKnobLayerGroupBase
{
public:
    // Subclasses build this inline as a braced aggregate in field order, so reordering or
    // inserting fields changes what every group's initializer means.
    struct Geometry
    {
        int dragType;
        juce::Rectangle<int> containerSize;
        juce::Rectangle<int> parameterKnobBounds;
        juce::Rectangle<int> modSliderBounds;
        juce::Rectangle<int> modDropdownBounds;
        float labelWidth;
        int labelY;
        bool smallLabelFont; // the 8-pt font instead of the 10-pt one
        int labelJustification;
        LabelLayout labelLayout;
        // When false, repaintAnimatedLayers also repaints the track on every frame.
        bool bufferToImage;
    };

    explicit QXVSliderLayerGroupBase (const Geometry& geometry);
    ~QXVSliderLayerGroupBase() override;

    void resized() override;
    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;

    int getDragType() const override { return mGeometry.dragType; }
    juce::Rectangle<int> getKnobContainerSize() const override { return mGeometry.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() const override { return mGeometry.parameterKnobBounds; }
    juce::Rectangle<int> getModSliderBounds() const override { return mGeometry.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() const override { return mGeometry.modDropdownBounds; }
    bool shouldBufferToImage() const override { return mGeometry.bufferToImage; }
    // Every slider group reports a label; its width, position, font, justification and layout come
    // from the geometry.
    bool hasLabel() const override { return true; }
    float getLabelWidth() const override { return mGeometry.labelWidth; }
    int getLabelY() const override { return mGeometry.labelY; }
    juce::Font getLabelFont() const override;
    int getLabelJustification() const override { return mGeometry.labelJustification; }
    LabelLayout getLabelLayout() const override { return mGeometry.labelLayout; }

    // Owned by the group; any of the four may be null, and resized and both repaint methods skip
    // null ones.
    std::unique_ptr<QXVKnobLayerBase> mTrack;
    std::unique_ptr<QXVKnobLayerBase> mThumb;
    std::unique_ptr<QXVSliderModulationLines> mModulationLines;
    std::unique_ptr<QXVSliderModulationLines> mModulationLines2;

private:
    // Const and copied at construction, so a group's answers to the container cannot change after
    // it is built.
    const Geometry mGeometry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVSliderLayerGroupBase)
};
