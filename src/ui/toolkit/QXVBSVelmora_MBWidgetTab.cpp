/*
 * Paints one tab of a three-tab strip, with mTabPosition 0, 1 or 2 choosing the shape, the content
 * and the separator lines. While on, the shape from makeShape is filled in purple. Hover dims the
 * icon or caption.
 */
#include "QXVBSVelmora_MBWidgetTab.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_MBWidgetTab::QXVBSVelmora_MBWidgetTab (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint) {}

juce::Path QXVBSVelmora_MBWidgetTab::makeShape (int position, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    // Four times the height keeps the lower corners far below the button.
    switch (position)
    {
    // Positions 0 and 2 each get a 16-pixel radius on the corner chosen by the flags and a 1-pixel
    // trim on their outer side; position 1 is a plain rectangle.
    case 0: return QXVButtonStyleHelpers::makeRectangle ({ 1.0f, 0.0f, w - 1.0f, 4.0f * h }, 16.0f, true, false, false, false);
    case 1: return QXVButtonStyleHelpers::makeRectangle ({ 0.0f, 0.0f, w, h }, 0.0f, false, false, false, false);
    case 2: return QXVButtonStyleHelpers::makeRectangle ({ 0.0f, 0.0f, w - 1.0f, 4.0f * h }, 16.0f, false, true, false, false);
    default: return {};
    }
}

void QXVBSVelmora_MBWidgetTab::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    // Only an on tab is filled, so an off tab shows whatever lies behind it.
    if (_isOn())
    {
        g.setColour (Colors::PURPS_300);
        g.fillPath (makeShape (mTabPosition, w, h));
    }

    const auto content = isMouseOver ? Colors::MONO_300 : Colors::MONO_100;
    g.setColour (content);
    icon.setColour (content, false);
    // Position 0 shows only the icon; the other positions show only the caption.
    if (mTabPosition == 0)
    {
        // Placed by the button's position in its parent.
        _paintIconCentred (g, icon, { (float) button->getX() + (float) w / 2.0f, (float) button->getY() + (float) h / 2.0f - 1.0f });
    }
    else
    {
        g.setFont (Fonts::INTERTEXT_SM);
        _drawText (g, button->getButtonText(), button->getLocalBounds().withTrimmedTop (2), juce::Justification::centred);
    }

    // The middle tab has lines on both sides, the right tab on its left only and the left tab
    // none. The bottom line runs under every tab and starts 1 pixel in for the middle one.
    g.setColour (Colors::MONO_600);
    const auto right = (float) w, bottom = (float) h;
    if (mTabPosition == 1 || mTabPosition == 2)
        g.drawLine (0.5f, 0.0f, 0.5f, bottom, 1.0f);
    if (mTabPosition == 1)
        g.drawLine (right - 0.5f, 0.0f, right - 0.5f, bottom, 1.0f);
    g.drawLine (mTabPosition == 1 ? 1.0f : 0.0f, bottom - 0.5f, right, bottom - 0.5f, 1.0f);
}
