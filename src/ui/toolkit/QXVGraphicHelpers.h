#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stateless drawing helpers shared by the widgets and views; message thread only.
class QXVGraphicHelpers
{
public:
    // A blurred frame around the path, drawn inside it only: the path looks pressed in.
    static void drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset);

    // The card of popup panels: a vertical MONO_500 to MONO_700 fill with a 1 px MONO_400 to
    // MONO_600 border. The flag is accepted for callers' sake and changes nothing.
    static void paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool);

    // MONO_900 with a shade along the top edge that fades out over 8 pixels.
    static void paintPopupDarkFill (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize);

    // Fills the area with the gradient's colours laid around its centre (a conic gradient), turned
    // by 0.8 * angle turns: position 0 lies left of the centre and grows clockwise.
    static void fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float angle);

    static void drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                           const juce::Colour& centreColour, float thickness);

    // The text as one-character runs in the colour, sharps and flats in the accidental typeface
    // at two thirds of the font's point height, everything else in the font.
    static juce::AttributedString escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour);

    // The text with plain accidentals (QXVNoteHelpers::get_plain_accidentals), for hosts and text entry.
    static juce::String getEscapedMusicNoteString (const juce::String& text);

    // Half an ellipse (horizontal radius radiusX) and half a circle joined at top and bottom,
    // rotated by angle and moved to the centre: the rim highlight of the knob faces.
    static juce::Path createCrescent (float centreX, float centreY, float radiusX, float radius, float angle);

    static void setPresetScrollBarStyle (juce::Viewport& viewport);

    // Length of the colour table fillAngleGradient builds for the gradient.
    static int getAngleGradientTableSize (const juce::ColourGradient& gradient);
};
