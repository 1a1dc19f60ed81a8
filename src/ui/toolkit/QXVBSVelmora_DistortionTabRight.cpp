/*
 * Builds and paints the right tab of a pair, the mirror of the left tab's shape. Its fill is
 * purple while on and near black while off, and hover lightens only the icon. makeShape is static,
 * so the outline can be built without a button.
 */
#include "QXVBSVelmora_DistortionTabRight.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_DistortionTabRight::QXVBSVelmora_DistortionTabRight (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint) {}

juce::Path QXVBSVelmora_DistortionTabRight::makeShape (int width, int height)
{
    const auto w = (float) juce::jmax (width - 2, 0), h = (float) juce::jmax (height - 2, 0);
    juce::Path tab;
    tab.startNewSubPath (1.0f + w, 1.0f + h);
    // Mirror of the left curve: it runs from the bottom-right corner to 60% across the top; for
    // width 102 it ends at x = 61, with its control at x = 86.
    tab.quadraticTo (1.0f + 0.85f * w, -2.0f, 1.0f + 0.6f * w, 1.0f);
    tab.lineTo (1.0f, 1.0f);
    tab.lineTo (1.0f, 1.0f + h);
    tab.closeSubPath();
    return tab;
}

void QXVBSVelmora_DistortionTabRight::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto shape = makeShape (w, h);
    // Unlike the left tab, the fill follows the on state and ignores hover.
    g.setColour (_isOn() ? Colors::PURPS_200 : Colors::MONO_900);
    g.fillPath (shape);
    g.strokePath (shape, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    icon.setColour (isMouseOver ? Colors::MONO_300 : Colors::MONO_100, false);
    // The icon sits at 40% of the inner width, left of the curved flank.
    _paintIconCentred (g, icon, { 1.0f + 0.4f * (float) juce::jmax (w - 2, 0), (float) (h / 2) });
}
