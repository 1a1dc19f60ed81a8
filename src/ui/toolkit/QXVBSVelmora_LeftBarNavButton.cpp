/*
 * Paints an entry of a vertical navigation bar, in a simple or full look chosen by mSimpleLook.
 * Each paint attaches the shared shadow to the button. In the full look, Play entries are clipped
 * to a rounded shape, on entries get a translucent gradient and separator lines are drawn, and the
 * shadow shows only while on. While on, a purple pill marks the left edge; in the full look it
 * casts its own cached shadow.
 */
#include "QXVBSVelmora_LeftBarNavButton.h"

#include "QXVButton.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVBSVelmora_LeftBarNavButton::QXVBSVelmora_LeftBarNavButton (QXVButton* buttonToPaint) : QXVButtonStyleBase (buttonToPaint)
{
    // The indicator's shadow is drawn from its own cache: the button itself is
    // painted afresh.
    button->setBufferedToImage (false);
    mSimpleLook = true;
    _setColours (Colors::MONO_100, Colors::MONO_300, Colors::MONO_100, Colors::MONO_300);
    button->repaint();
    font = Fonts::INTERTEXT_SM;
}

juce::Path QXVBSVelmora_LeftBarNavButton::makeIndicator (int height)
{
    juce::Path pill;
    // For height 40 the pill spans y = 1 to 39 with radius 5, so both ends are fully round.
    pill.addRoundedRectangle (-5.0f, 1.0f, 10.0f, (float) height - 2.0f, 5.0f);
    return pill;
}

void QXVBSVelmora_LeftBarNavButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    // Restores the clip after the Play clipping and the indicator shadow, so nothing leaks into
    // later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    const int w = _width(), h = _height();
    const bool on = _isOn();
    const auto caption = button->getButtonText();

    shadow->attachToComponent (button);
    if (mSimpleLook)
        shadow->setShadowVisible (false, true);
    else
    {
        const bool playShape = caption.containsIgnoreCase ("Play");
        if (playShape)
        {
            juce::Path shape;
            // Only the top-right corner is rounded, with radius 8; the same path serves as the
            // shadow shape and as the clip.
            shape.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 8.0f, 8.0f, false, true, false, false);
            shadow->setCustomPath (shape);
            g.reduceClipRegion (shape);
        }
        if (on)
        {
            const auto bx = (float) button->getX();
            g.setGradientFill (juce::ColourGradient (Colors::MONO_500.withAlpha ((juce::uint8) 0x80), bx, 0.0f,
                                                     Colors::MONO_700.withAlpha ((juce::uint8) 0x80), bx + (float) w, 0.0f, false));
            g.fillRect (0, 0, w, h);
        }
        g.setColour (Colors::MONO_600);
        // Play entries skip the top line, and Stream entries get a 2-pixel bottom line instead of
        // 1.
        if (! playShape)
            g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 1.0f);
        g.drawLine (0.0f, (float) h, (float) w, (float) h, caption.containsIgnoreCase ("Stream") ? 2.0f : 1.0f);
        shadow->setShadowVisible (on, true);
    }

    if (on)
    {
        const auto indicator = makeIndicator (h);
        g.setColour (Colors::PURPS_200);
        g.fillPath (indicator);
        if (! mSimpleLook)
        {
            // The cached indicator shadow is rebuilt only when the pill path changes, which
            // happens when the height changes.
            if (indicator != mIndicatorShadows.mLastPath)
                mIndicatorShadows.mCacheValid = false;
            mIndicatorShadows.setShadowMode (25);
            mIndicatorShadows.renderForPath (g, g.getClipBounds(), indicator);
            shadow->setShadowMode (24);
        }
    }

    const auto colour = _getStateColour (isMouseOver);
    g.setColour (colour);
    icon.setColour (colour, false);
    // The icon sits 8 pixels above the middle and the caption starts 6 below it, so the two stack
    // around the centre.
    _paintIconCentred (g, icon, { (float) (w / 2), (float) (h / 2 - 8) });
    g.setFont (font);
    _drawText (g, caption, { 0, h / 2 + 6, w, 14 }, juce::Justification::centred);
}
