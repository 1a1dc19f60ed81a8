/*
 * Runs and paints the busy indicator. Each frame callback on a shown component advances a
 * millisecond clock that wraps at one second and asks for a repaint. Style 0 places eight dot
 * rectangles on resize and colours them from the clock, while style 1 works everything out in
 * paint. Nothing moves unless the owner turns the frame callback on.
 */
#include "QXVLoadingAnimation.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

QXVLoadingAnimation::QXVLoadingAnimation (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
}

QXVLoadingAnimation::~QXVLoadingAnimation() = default;

void QXVLoadingAnimation::onVBlankCallback()
{
    // A hidden indicator neither repaints nor advances, so its clock stays frozen while off
    // screen.
    if (! isShownInWindow())
        return;

    repaint();
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // The step is the frame interval from global info, or 60 frames per second when none can be
    // reached; at 120 fps each call adds about 8.33 ms.
    mElapsedMs += (float) (globalInfo != nullptr ? globalInfo->getFrameRateIntervalMilliseconds() : 1000.0 / 60.0);
    // Keeps the clock in [0, 1000), and the loop also handles a step longer than a second.
    while (mElapsedMs >= 1000.0f)
        mElapsedMs -= 1000.0f;
}

void QXVLoadingAnimation::resized()
{
    if (mStyle != 0)
        return;

    // Subtracting the dot size keeps whole dots inside the box: 46 by 46 with 12 px dots gives
    // radius 17, so each dot's outer edge reaches 23, half the width.
    const float m = (float) std::min (getWidth(), getHeight()) - mDotSize;
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float radius = m * 0.5f;
    for (int k = 0; k < 8; ++k)
    {
        // Dot k sits k times 45 degrees from the top. Because screen y points down, sin for x and
        // minus cos for y step the dots clockwise, so k = 2 lands right of centre.
        const float angle = juce::MathConstants<float>::pi * 0.25f * (float) k;
        const juce::Point<float> point (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
        mDotBounds[(size_t) k] = juce::Rectangle<float> (mDotSize, mDotSize).withCentre (point);
    }
}

void QXVLoadingAnimation::paint (juce::Graphics& g)
{
    if (mStyle == 0)
        _paintDots (g);
    else if (mStyle == 1)
        _paintLine (g);
}

int QXVLoadingAnimation::getHeadIndex() const
{
    const float t = mElapsedMs / 1000.0f * 8.0f;
    return ((int) std::floor (t)) % 8;
}

juce::Colour QXVLoadingAnimation::getDotColour (int k) const
{
    using namespace QXVInterfaceDefines::Colors;
    const float t = mElapsedMs / 1000.0f * 8.0f;
    const int head = getHeadIndex();
    if (k == head)
        return MONO_100;

    const float f = juce::jlimit (0.0f, 1.0f, 1.0f - (t - std::floor (t)));
    // The double modulo turns the distance ahead of the head into 0..7 even when k is below head.
    // The dot just behind the head gets 7 and is the brightest. With head 3 and f 0.5, dot 2 gives
    // u = 0.9375, a weight of about 0.82, and dot 4 gives 0.1875, a weight under 0.01.
    const float u = (float) (((k - head) % 8 + 8) % 8 + f) * 0.125f;
    return MONO_400.interpolatedWith (MONO_100, u * u * u);
}

void QXVLoadingAnimation::_paintDots (juce::Graphics& g) const
{
    for (int k = 0; k < 8; ++k)
    {
        g.setColour (getDotColour (k));
        g.fillEllipse (mDotBounds[(size_t) k]);
    }
}

void QXVLoadingAnimation::_paintLine (juce::Graphics& g) const
{
    using namespace QXVInterfaceDefines::Colors;
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    juce::ColourGradient line (MONO_400.withAlpha (0.0f), 0.0f, h * 0.5f, MONO_400.withAlpha (0.0f), w, h * 0.5f, false);
    line.addColour (0.4, MONO_400);
    line.addColour (0.6, MONO_400);
    g.setGradientFill (line);
    g.fillRect (juce::Rectangle<float> (0.0f, h * 0.5f - 0.5f, w, 1.0f));

    // A zero width would also make fraction divide by zero.
    if (! isCallingVBlankCallback() || w <= 0.0f)
        return;

    const float t = mElapsedMs / 1000.0f;
    // Over the second, s eases from -1 to 1, so p goes from the left edge to the right, slowly at
    // the ends.
    const float s = juce::dsp::FastMathApproximations::sin ((std::min (1.0f, t) - 0.5f) * juce::MathConstants<float>::pi);
    const float p = (s + 1.0f) * 0.5f;
    // At the centre the pill is 36 wide and h tall, and it shrinks to 24 by 1 at the ends. For
    // example, t = 0.5 gives s = 0, p = 0.5 and a full pill.
    const float pillWidth = 36.0f - 12.0f * std::abs (s);
    const float pillHeight = h + (1.0f - h) * std::abs (s);
    const auto pill = juce::Rectangle<float> (pillWidth, pillHeight).withCentre ({ p * w, h * 0.5f });
    const float fraction = pillWidth / w;

    // The edge colours are sampled from the line around p, so the pill blends into the line. Its
    // centre takes the line's alpha at p, so it fades out toward the transparent ends.
    juce::ColourGradient light (line.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) (p - fraction))), pill.getX(), h * 0.5f,
                                line.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) (p + fraction))), pill.getRight(), h * 0.5f,
                                false);
    light.addColour (0.5, MONO_300.withAlpha (line.getColourAtPosition ((double) p).getFloatAlpha()));
    g.setGradientFill (light);
    g.fillRoundedRectangle (pill, pillWidth);
}
