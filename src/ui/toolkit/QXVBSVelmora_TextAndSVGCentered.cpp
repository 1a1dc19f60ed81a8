/*
 * Lays out an icon and a caption as one group. place computes the caption area and the icon centre
 * from the measured caption width and the icon's natural width, and paint draws both in the state
 * colour. mStacked switches between a side-by-side row and icon over caption; mGap and mOffsetX
 * tune the row.
 */
#include "QXVBSVelmora_TextAndSVGCentered.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

#include <cmath>

using namespace QXVInterfaceDefines;

QXVBSVelmora_TextAndSVGCentered::QXVBSVelmora_TextAndSVGCentered (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    shadow->attachToComponent (button);
    shadow->setShadowVisible (false, true);
    font = Fonts::INTERTEXT_SM;
}

QXVBSVelmora_TextAndSVGCentered::Placement QXVBSVelmora_TextAndSVGCentered::place (int width, int height, float captionWidth,
                                                                                   float iconWidth) const
{
    if (mStacked)
    {
        // Stacked: the caption fills the bottom half and the icon is centred in the top half. For
        // height 40 the caption spans y 20 to 40 and the icon centre is at y = 10. Its x works out
        // to width / 2 plus mOffsetX, whatever the icon width.
        const int half = juce::jmax (height / 2, 0);
        return { { 0, half, width, half }, { ((float) width - iconWidth) / 2.0f + iconWidth / 2.0f + mOffsetX, (float) (half / 2) } };
    }
    // Icon, gap and caption form one group centred in the button.
    const auto caption = std::ceil (captionWidth);
    // Example: width 100, caption 40.3 rounded up to 41, icon 12, gap 7. The group is 60 wide, so
    // left = 20, the icon centre is at 26 and the caption starts at 39.
    const auto left = ((float) width - (caption + iconWidth + mGap)) / 2.0f;
    const auto x = (int) (left + iconWidth + mGap + mOffsetX);
    return { { x, 0, (int) caption, height }, { left + iconWidth / 2.0f + mOffsetX, (float) height / 2.0f } };
}

void QXVBSVelmora_TextAndSVGCentered::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto colour = _getStateColour (isMouseOver);
    const auto caption = button->getButtonText();
    g.setFont (font);
    g.setColour (colour);
    icon.setColour (colour, false);

    const auto placed = place (_width(), _height(), QXVButtonStyleHelpers::getStringBounds (font, caption).getWidth(),
                               QXVButtonStyleHelpers::getNaturalWidth (icon));
    // Side by side, the caption is left-aligned in an area exactly its width; stacked, the style's
    // textJustification applies.
    _drawText (g, caption, placed.captionArea, mStacked ? textJustification : juce::Justification::centredLeft);
    _paintIconCentred (g, icon, placed.iconCentre);
}
