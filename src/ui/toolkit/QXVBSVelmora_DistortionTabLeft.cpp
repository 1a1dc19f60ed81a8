/*
 * Builds and paints the left tab of a pair: a shape whose left flank curves from the bottom-left
 * corner up to the top edge, filled and stroked in one colour, with a white icon. makeShape is
 * static, so other code can build the same outline without a button.
 */
#include "QXVBSVelmora_DistortionTabLeft.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_DistortionTabLeft::QXVBSVelmora_DistortionTabLeft (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint) {}

juce::Path QXVBSVelmora_DistortionTabLeft::makeShape (int width, int height)
{
    // A one-pixel margin on each side: w and h are the inner size, and jmax keeps them at zero for
    // buttons under 2 pixels.
    const auto w = (float) juce::jmax (width - 2, 0), h = (float) juce::jmax (height - 2, 0);
    juce::Path tab;
    tab.startNewSubPath (1.0f, 1.0f + h);
    // The control point lies above the top edge (y = -2), which bows the curve upward; for width
    // 102, w is 100, the control is at x = 16 and the curve ends at x = 41.
    tab.quadraticTo (1.0f + 0.15f * w, -2.0f, 1.0f + 0.4f * w, 1.0f);
    tab.lineTo (1.0f + w, 1.0f);
    tab.lineTo (1.0f + w, 1.0f + h);
    tab.closeSubPath();
    return tab;
}

void QXVBSVelmora_DistortionTabLeft::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto shape = makeShape (w, h);
    // Only hovering an off tab dims it; idle and on it is purple alike.
    g.setColour (isMouseOver && ! _isOn() ? Colors::MONO_400 : Colors::PURPS_200);
    g.fillPath (shape);
    g.strokePath (shape, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    icon.setColour (Colors::MONO_000, false);
    // The icon sits at 60% of the inner width, clear of the curved flank; for width 102 that is x
    // = 61.
    _paintIconCentred (g, icon, { 1.0f + 0.6f * (float) juce::jmax (w - 2, 0), (float) (h / 2) });
}
