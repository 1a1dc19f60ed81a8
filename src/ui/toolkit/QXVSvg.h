#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An icon made from an embedded SVG document, recoloured per state and drawn fitted into an area
// or at its natural size, turned by a rotation about the centre of the area.
class QXVSvg
{
public:
    QXVSvg() = default;

    // Loads a new document (the same resource address is never reloaded) and applies the colour
    // chosen before, if any.
    void setData (const void* resource, size_t size);

    // Burns the colour into the document's fill and stroke attributes (and their opacities) on the
    // root's children and grandchildren. Unless forced, an unchanged colour costs nothing.
    void setColour (juce::Colour newColour, bool force);

    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const;
    // Natural size, centred on the centre of the area; the justification and float change nothing.
    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification, float) const;

    // The document's view box, or an empty rectangle when there is no drawable.
    juce::Rectangle<float> getContentArea() const;

    // How many times the document text has been rewritten or loaded; lets owners check that
    // repainting with an unchanged colour does no work.
    int getDocumentVersion() const noexcept { return mDocumentVersion; }

    const void* data = nullptr;
    size_t dataSize = 0;
    juce::String svgText;
    std::unique_ptr<juce::Drawable> drawable;
    bool hasColour = false;
    int recolourTarget = 2; // 0 fill only, 1 stroke only, 2 fill and stroke
    juce::Colour colour = juce::Colours::pink;
    float rotation = 0.0f; // radians, clockwise on screen

private:
    static std::unique_ptr<juce::Drawable> _parse (const juce::String& text);
    void _draw (juce::Graphics& g, juce::AffineTransform placement, juce::Rectangle<float> area) const;

    int mDocumentVersion = 0;
};
