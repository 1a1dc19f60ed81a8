/*
 * Shared support for button styles: a default palette, state-colour selection, shadow attachment,
 * and small static drawing helpers used by the styles' paint code. Styles read toggle state
 * through the stored button pointer on each call instead of keeping their own copy.
 */
#include "QXVButtonStyleBase.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVButtonStyleBase::QXVButtonColors::QXVButtonColors()
    : offColour (Colors::MONO_100), offHoverColour (Colors::MONO_300), onColour (Colors::PURPS_200), onHoverColour (Colors::PURPS_100)
{
}

juce::Colour QXVButtonStyleBase::QXVButtonColors::getColour (QXVButton* target, bool isMouseOver, bool isButtonDown) const
{
    // The press is checked before hover, so pressed and hovered together follows the press branch.
    // A momentary button that is pressed also goes by its toggle state here.
    const bool on = target->getToggleState();
    if (isButtonDown)
        return on ? offHoverColour : onHoverColour;
    if (isMouseOver)
    {
        // A button that does not toggle ignores its state under the mouse and shows onColour.
        if (! target->getClickingTogglesState())
            return onColour;
        return on ? onHoverColour : offHoverColour;
    }
    return on ? onColour : offColour;
}

QXVButtonStyleBase::QXVButtonStyleBase (QXVButton* buttonToPaint)
    : button (buttonToPaint),
      shadow (std::make_unique<QXVComponentShadow> (buttonToPaint->QXVValueTreeControlBase::getProcessorInterface()))
{
}

QXVButtonStyleBase::~QXVButtonStyleBase()
{
    shadow.reset();
}

void QXVButtonStyleBase::_useShadow (int preset)
{
    // Attaches first, then sets visibility and the preset mode on the now-attached shadow.
    shadow->attachToComponent (button);
    shadow->setShadowVisible (true, true);
    shadow->setShadowMode (preset);
}

void QXVButtonStyleBase::_setColours (juce::Colour off, juce::Colour offHover, juce::Colour on, juce::Colour onHover)
{
    colours.offColour = off;
    colours.offHoverColour = offHover;
    colours.onColour = on;
    colours.onHoverColour = onHover;
}

bool QXVButtonStyleBase::_isOn() const { return button->getToggleState(); }

juce::Colour QXVButtonStyleBase::_getStateColour (bool isMouseOver) const
{
    // The press is ignored here, unlike in QXVButtonColors::getColour.
    if (_isOn())
        return isMouseOver ? colours.onHoverColour : colours.onColour;
    return isMouseOver ? colours.offHoverColour : colours.offColour;
}
int QXVButtonStyleBase::_width() const { return button->getWidth(); }
int QXVButtonStyleBase::_height() const { return button->getHeight(); }

juce::ColourGradient QXVButtonStyleBase::_gradient (juce::Colour from, juce::Point<float> p, juce::Colour to, juce::Point<float> q)
{
    // Both stops are forced to full opacity, so palette alpha never reaches the gradient. The
    // gradient is linear, not radial.
    return juce::ColourGradient (from.withAlpha ((juce::uint8) 255), p, to.withAlpha ((juce::uint8) 255), q, false);
}

void QXVButtonStyleBase::_stroke (juce::Graphics& g, const juce::Path& path)
{
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QXVButtonStyleBase::_paintIconCentred (juce::Graphics& g, const QXVSvg& svg, juce::Point<float> centre)
{
    // The box is a 20000-unit square centred on the point, far larger than any icon.
    svg.paintSVG (g, juce::Rectangle<float> (20000.0f, 20000.0f).withCentre (centre), juce::Justification::centred, 1.0f);
}

void QXVButtonStyleBase::_drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification)
{
    // With the last argument set to true, text that does not fit the area is shortened with an
    // ellipsis.
    g.drawText (text, area, justification, true);
}
