/*
 * Paints a fixed-layout two-segment switch from four embedded SVGs: a tab shape and an icon for
 * each of Local and Cloud. The toggle state picks which segment is purple; the other is grey and
 * darkens under the mouse. The shadow is attached once and hidden in the constructor.
 */
#include "QXVBSVelmora_OnlineOfflineButton.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

namespace
{
// Values written to QXVSvg::recolourTarget; paintSegment sets them in turn, fill and stroke first,
// stroke alone second.
constexpr int FILL_AND_STROKE = 2, STROKE_ONLY = 1;

// A segment drawn twice: its fill colour on fill and stroke, then its outline
// colour on the stroke alone.
void paintSegment (juce::Graphics& g, QXVSvg& tab, juce::Rectangle<float> area, juce::Colour fill, juce::Colour outline)
{
    // The outline pass comes last, so the outline colour lies over the fill colour along the
    // stroke.
    tab.recolourTarget = FILL_AND_STROKE;
    tab.setColour (fill, true);
    tab.paintSVG (g, area);
    tab.recolourTarget = STROKE_ONLY;
    tab.setColour (outline, true);
    tab.paintSVG (g, area);
}
} // namespace

QXVBSVelmora_OnlineOfflineButton::QXVBSVelmora_OnlineOfflineButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    shadow->attachToComponent (button);
    shadow->setShadowVisible (false, true);
    font = Fonts::INTERTEXT_SM;
    // The SVG data is loaded once here; paint only recolours the SVGs and draws them.
    mOfflineTab.setData (BinaryData::Offline_Button_Tab_svg, (size_t) BinaryData::Offline_Button_Tab_svgSize);
    mOnlineTab.setData (BinaryData::Online_Button_Tab_svg, (size_t) BinaryData::Online_Button_Tab_svgSize);
    mOfflineIcon.setData (BinaryData::Offline_Button_Icon_svg, (size_t) BinaryData::Offline_Button_Icon_svgSize);
    mOnlineIcon.setData (BinaryData::Online_Button_Icon_svg, (size_t) BinaryData::Online_Button_Icon_svgSize);
    mOfflineIcon.setColour (Colors::MONO_100, false);
    mOnlineIcon.setColour (Colors::MONO_100, false);
    // Later recolouring of the cloud touches its outline only.
    mOnlineIcon.recolourTarget = STROKE_ONLY;
}

void QXVBSVelmora_OnlineOfflineButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    g.setFont (font);
    auto idleFill = Colors::MONO_700, idleOutline = Colors::MONO_600;
    if (isMouseOver)
    {
        // Hover darkens only the idle colours; the selected purple pair stays the same.
        idleFill = QXVButtonStyleHelpers::darken (idleFill);
        idleOutline = QXVButtonStyleHelpers::darken (idleOutline);
    }
    const bool cloud = _isOn();
    const auto selectedFill = Colors::PURPS_200, selectedOutline = Colors::PURPS_300;

    // Off selects Local and on selects Cloud, so every paint swaps which segment gets the purple
    // pair.
    paintSegment (g, mOfflineTab, { 0.0f, 0.0f, 107.0f, 22.0f }, cloud ? idleFill : selectedFill, cloud ? idleOutline : selectedOutline);
    // The Cloud segment starts at x = 105, overlapping the 107-wide Local segment by 2 pixels, so
    // the layout is 212 wide.
    paintSegment (g, mOnlineTab, { 105.0f, 0.0f, 107.0f, 22.0f }, cloud ? selectedFill : idleFill, cloud ? selectedOutline : idleOutline);

    // Icons and captions use fixed coordinates within that 212-wide layout, whatever the button
    // size.
    _paintIconCentred (g, mOfflineIcon, { 31.5f, 10.75f });
    _paintIconCentred (g, mOnlineIcon, { 139.1f, 11.0f });

    // Both captions stay light grey whatever the state.
    g.setColour (Colors::MONO_100);
    _drawText (g, "Local", { 10, 0, 97, 22 }, juce::Justification::centred);
    _drawText (g, "Cloud", { 125, 0, 87, 22 }, juce::Justification::centred);
}
