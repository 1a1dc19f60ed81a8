/*
 * Draws the button text on its own in the state colour, optionally over a rounded background. The
 * text is laid out as one inset line, as two stacked halves split at a line break, or rotated to
 * read upwards. paint asks layoutText for boxes unless vertical text is on.
 */
#include "QXVBS_TextOne.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_TextOne::QXVBS_TextOne (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Fonts::INTERTEXT_SM;
    _setColours (Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100);
}

// The press flag is ignored, so the colour comes only from the toggle state and hover, through
// _getStateColour.
juce::Colour QXVBS_TextOne::_getTextColor (bool isMouseOver, bool) const
{
    return _getStateColour (isMouseOver);
}

juce::Array<QXVBS_TextOne::TextBox> QXVBS_TextOne::layoutText (const juce::String& text, int w, int h) const
{
    juce::Array<TextBox> boxes;
    // Either break character selects the two-line layout, and this branch ignores the insets. For
    // example, "Gain\r\nDb" gives "Gain" and "Db". A "\r" with no "\n" gives an empty second line.
    if (text.containsChar ('\n') || text.containsChar ('\r'))
    {
        // With an odd height the halves round down: h = 31 gives two boxes 15 tall at y = 0 and y
        // = 15.
        const int half = juce::jmax (0, h / 2);
        const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false);
        const auto rest = text.containsChar ('\n') ? text.fromFirstOccurrenceOf ("\n", false, false) : juce::String();
        const auto secondLine = rest.upToFirstOccurrenceOf ("\r", false, false);
        boxes.add ({ firstLine, { 0, 0, w, half } });
        boxes.add ({ secondLine, { 0, half, w, half } });
        return boxes;
    }
    // Single line inside the insets. For example, w = 100, h = 30, mInsetX = 4 and mInsetY = 2
    // give the box {4, 2, 92, 26}.
    boxes.add ({ text, { mInsetX, mInsetY, juce::jmax (0, w - 2 * mInsetX), juce::jmax (0, h - 2 * mInsetY) } });
    return boxes;
}

void QXVBS_TextOne::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int w = _width(), h = _height();
    // Restores the graphics state on exit, so the rotation added for vertical text does not
    // outlive this call.
    juce::Graphics::ScopedSaveState saved (g);

    if (mHasBackground)
    {
        // A disabled button draws its background at alpha 191 of 255.
        g.setColour (button->isEnabled() ? mBackgroundColour : mBackgroundColour.withAlpha ((juce::uint8) 191));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    }

    g.setColour (_getTextColor (isMouseOver, isButtonDown));
    g.setFont (font);
    const auto text = button->getButtonText();

    if (mVerticalText)
    {
        // Rotating by minus a quarter turn about the origin maps (u, v) to (v, −u). The area {−h,
        // 0, h, w} therefore lands exactly on the button, and the text reads bottom to top.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
        _drawText (g, text, { -h, 0, h, w }, textJustification);
        return;
    }
    for (const auto& box : layoutText (text, w, h))
        _drawText (g, box.text, box.area, textJustification);
}
