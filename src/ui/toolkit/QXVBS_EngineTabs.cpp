/*
 * Paints an engine tab from an outline that resized caches. While on it gets a vertical gradient
 * fill and a gradient rim; under the mouse only the gradient rim; otherwise a flat grey rim and
 * dimmer content. Text with an icon is placed by getTextStart from the text's ink width, and text
 * alone is centred.
 */
#include "QXVBS_EngineTabs.h"

#include "QXVButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBS_EngineTabs::QXVBS_EngineTabs (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    font = Fonts::INTERTEXT_BASE;
}

void QXVBS_EngineTabs::resized()
{
    // paint strokes mOutline as built here, so it relies on resized having run for the current
    // size.
    const auto w = (float) juce::jmax (0, _width() - 1), h = (float) juce::jmax (0, _height() - 1);
    mOutline.clear();
    // The radius of 8 is capped at half of each side, so short tabs get fully round ends; for
    // height 12, h is 11 and the vertical radius is 5.5.
    mOutline.addRoundedRectangle (0.5f, 0.5f, w, h, juce::jmin (8.0f, w / 2.0f), juce::jmin (8.0f, h / 2.0f), true, true, true, true);
}

float QXVBS_EngineTabs::getTextStart (int width, float inkWidth)
{
    // For width 100 and ink width 30 the text starts at 40, leaving room for the icon on the left;
    // jmin stops the start from passing the right edge.
    return juce::jmin ((float) width, (float) width / 2.0f - inkWidth / 3.0f);
}

void QXVBS_EngineTabs::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = _width(), h = _height();
    const auto mid = (float) (w / 2);
    const auto rim = _gradient (Colors::MONO_400, { mid, 0.0f }, Colors::MONO_600, { mid, (float) h });
    juce::Colour content = Colors::MONO_100;

    if (_isOn())
    {
        g.setGradientFill (_gradient (Colors::MONO_500, { mid, 0.0f }, Colors::MONO_700, { mid, (float) h }));
        g.fillPath (mOutline);
        g.setGradientFill (rim);
    }
    else if (isMouseOver)
        g.setGradientFill (rim);
    else
    {
        g.setColour (Colors::MONO_600);
        content = Colors::MONO_300;
    }
    _stroke (g, mOutline);

    g.setColour (content);
    icon.setColour (content, false);
    g.setFont (font);
    const auto text = button->getButtonText();

    // Without icon data the text is simply centred across the whole tab.
    if (! QXVButtonStyleHelpers::hasSvgData (icon))
    {
        _drawText (g, text, { 0, 0, w, h }, juce::Justification::centred);
        return;
    }
    const auto x0 = getTextStart (w, QXVButtonStyleHelpers::getInkWidth (font, text));
    // The icon centre sits 15 pixels left of the text start.
    _paintIconCentred (g, icon, { x0 - 15.0f, (float) h / 2.0f });
    g.drawText (text, juce::Rectangle<float> (x0, 0.0f, (float) w - x0, (float) h), juce::Justification::centredLeft, true);
}
