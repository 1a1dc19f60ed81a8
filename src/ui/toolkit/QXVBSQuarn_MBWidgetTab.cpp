/*
 * Paints one tab of a tab group, taking its outline, caption inset and icon placement from
 * mTabPosition. makeShape and getTextInset are static, so a position's shape and inset can be
 * computed without a button; paint joins them with the button's on and hover state, and getIconBox
 * puts the icon to the left of the centred caption.
 */
#include "QXVBSQuarn_MBWidgetTab.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSQuarn_MBWidgetTab::QXVBSQuarn_MBWidgetTab (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint) {}

juce::Path QXVBSQuarn_MBWidgetTab::makeShape (int position, int width, int height, float radius)
{
    const auto w = (float) width, h = (float) height;
    // The tall shapes reach far past the button so that only their one rounded
    // corner shows.
    const juce::Rectangle<float> below (0.0f, 0.0f, w, 4.0f * h), above (0.0f, -4.0f * h, w, 5.0f * h);
    // Positions 0 and 3 round one corner of the shape that runs down to 4h, and 4 and 5 one corner
    // of the shape that runs from -4h to h; 1, 2 and 6 are plain w-by-h rectangles, and any other
    // position gets an empty path, so nothing is filled.
    switch (position)
    {
    case 0: return QXVButtonStyleHelpers::makeRectangle (below, radius, true, false, false, false);
    case 3: return QXVButtonStyleHelpers::makeRectangle (below, radius, false, true, false, false);
    case 4: return QXVButtonStyleHelpers::makeRectangle (above, radius, false, false, true, false);
    case 5: return QXVButtonStyleHelpers::makeRectangle (above, radius, false, false, false, true);
    case 1:
    case 2:
    case 6: return QXVButtonStyleHelpers::makeRectangle ({ w, h }, 0.0f, false, false, false, false);
    default: return {};
    }
}

int QXVBSQuarn_MBWidgetTab::getTextInset (int position, bool compact, int width)
{
    if (compact)
        return 0;
    // Example: position 4 at width 100 gives 25, at width 20 only 20; positions 0 to 3 give 0
    // whatever the width.
    const int inset = position == 4 ? 25 : (position == 5 || position == 6 ? 10 : 0);
    return juce::jmin (inset, width);
}

juce::Rectangle<float> QXVBSQuarn_MBWidgetTab::getIconBox (int width, int height, float captionWidth) const
{
    const int inset = getTextInset (mTabPosition, mCompact, width);
    // Integer division runs before the float cast: width 120 and inset 25 give 95 / 2 = 47, so the
    // centre is 72; a 40-pixel caption then puts the box at x = 72 - 20 - 23 = 29.
    const auto centre = (float) ((width - inset) / 2 + inset);
    // The box ends a few pixels before the left edge of the centred caption.
    return { centre - captionWidth / 2.0f - (mCompact ? 25.0f : 23.0f), 4.0f, 20.0f, (float) height - 8.0f };
}

void QXVBSQuarn_MBWidgetTab::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const int inset = getTextInset (mTabPosition, mCompact, w);
    const auto shape = makeShape (mTabPosition, w, h, mTabCornerRadius);

    juce::Colour content = Colors::MONO_100;
    if (_isOn())
    {
        g.setColour (isMouseOver ? Colors::PURPS_200.withAlpha ((juce::uint8) 0xBF) : Colors::PURPS_200);
        g.fillPath (shape);
        content = Colors::MONO_000;
    }
    else if (isMouseOver)
    {
        g.setColour (Colors::MONO_800);
        g.fillPath (shape);
    }
    g.setColour (content);
    icon.setColour (content, false);

    // Positions 0 and 3 draw only the icon and return before the font is set or the caption drawn.
    const bool iconOnly = mTabPosition == 0 || mTabPosition == 3;
    const bool iconBesideCaption = mTabPosition >= 4 && mTabPosition <= 6;
    const auto caption = button->getButtonText();
    if (iconOnly)
    {
        _paintIconCentred (g, icon, { (float) (w / 2), (float) (h / 2 + 1) });
        return;
    }
    g.setFont (Fonts::INTERTEXT_SM);
    _drawText (g, caption, { inset, 0, w - inset, h }, juce::Justification::centred);
    if (iconBesideCaption && QXVButtonStyleHelpers::hasSvgData (icon))
        icon.paintSVG (g, getIconBox (w, h, QXVButtonStyleHelpers::getStringBounds (Fonts::INTERTEXT_SM, caption).getWidth()));
}
