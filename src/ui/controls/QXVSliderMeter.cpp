/*
 * Drives the level meter inside a meter slider's track. On each vertical blank, a meter that is
 * not shown only resets its ballistics. A shown one binds to the parameter's node while the
 * ballistics hold none, advances the levels and repaints only when they changed. paint scales each
 * channel's slow and fast dB levels between floor and ceiling, then adds a red clip marker whose
 * alpha follows the flash value.
 */
#include "QXVSliderMeter.h"

#include "QXVKnobLayerBase.h"
#include "QXVParameterKnob.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

QXVSliderMeter::QXVSliderMeter (QXVKnobLayerBase* ownerLayer) :
    QXVComponent (ownerLayer->getProcessorInterface()),
    mBallistics (ownerLayer->getProcessorInterface(), this),
    mOwnerLayer (ownerLayer)
{
    setInterceptsMouseClicks (false, false);
    setCallVBlankCallback (true);
}

QXVSliderMeter::~QXVSliderMeter() = default;

void QXVSliderMeter::resized()
{
    // Orientation follows the aspect ratio; a square component counts as vertical.
    mIsHorizontal = getHeight() < getWidth();
}

void QXVSliderMeter::setRangeFromMapping (float start, float end)
{
    // A mapping from -60 to 0 gives a floor of -60 under a 0 dB ceiling; the reset runs only when
    // the floor or ceiling actually differs.
    const float floor = start - end;
    if (floor != mBallistics.mFloorDb || mBallistics.mCeilingDb != 0.0f)
    {
        // A positive difference would put the floor above the ceiling, so it is clamped to 0,
        // which leaves an empty range that paint skips.
        mBallistics.mFloorDb = floor > 0.0f ? 0.0f : floor;
        mBallistics.mCeilingDb = 0.0f;
        mBallistics.mClipThreshold = 1.0f;
        mBallistics.reset();
    }
}

void QXVSliderMeter::_bind()
{
    // With no knob, parameter or graph nothing is bound, and onVBlankCallback tries again on later
    // frames while the ballistics hold no node.
    auto* knob = mOwnerLayer->mKnob;
    auto* parameter = knob != nullptr ? knob->mParameter : nullptr;
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    if (parameter == nullptr || graph == nullptr)
        return;

    mBallistics.setNodeCache (graph->getNodeProcessor (parameter->getParamInfo().nodeID), QXVProcessorNodeBase::OUTPUT_AMP_LEFT,
                              QXVProcessorNodeBase::OUTPUT_AMP_RIGHT);
    const auto& mapping = parameter->getCurrentMapping();
    setRangeFromMapping (mapping.start, mapping.end);
}

void QXVSliderMeter::onVBlankCallback()
{
    if (! isShownInWindow())
    {
        mBallistics.reset();
        return;
    }

    if (mBallistics.mNode == nullptr)
        _bind();

    mBallistics.updateLevels();
    // The flag is cleared after scheduling the repaint, so an unchanged next frame causes no
    // redraw.
    if (mBallistics.mHasChanged)
    {
        repaint();
        mBallistics.mHasChanged = false;
    }
}

juce::Rectangle<float> QXVSliderMeter::_getBar (juce::Rectangle<float> c, float levelDb) const
{
    // n maps the floor to 0 and the ceiling to 1: with a -60 dB floor, a -15 dB level fills 0.75
    // of the channel's length, from the left when horizontal or up from the bottom when vertical.
    const float n = (levelDb - mBallistics.mFloorDb) / (mBallistics.mCeilingDb - mBallistics.mFloorDb);
    if (mIsHorizontal)
        return { c.getX(), c.getY(), std::max (n * c.getWidth(), 0.0f), c.getHeight() };
    return { c.getX(), c.getY() + c.getHeight() * (1.0f - n), c.getWidth(), n * c.getHeight() };
}

void QXVSliderMeter::paint (juce::Graphics& g)
{
    using namespace QXVInterfaceDefines::Colors;
    // No range (a mapping whose start is not below its end): nothing to scale the bars by.
    if (! (mBallistics.mCeilingDb - mBallistics.mFloorDb > 0.0f))
        return;

    const juce::Rectangle<float> channels[2] = { mLeftChannelBounds, mRightChannelBounds };
    const auto& b = mBallistics;

    // The dimmer slow bars are drawn first, and only when a slow level leads its fast one, so the
    // fast bars paint over them.
    if (b.mSlowLevelDb[0] > b.mFastLevelDb[0] || b.mSlowLevelDb[1] > b.mFastLevelDb[1])
    {
        g.setColour (PURPS_200.withAlpha ((juce::uint8) 0x99));
        for (int c = 0; c < 2; ++c)
            g.fillRect (_getBar (channels[c], b.mSlowLevelDb[c]));
    }

    g.setColour (PURPS_200);
    for (int c = 0; c < 2; ++c)
        g.fillRect (_getBar (channels[c], b.mFastLevelDb[c]));

    for (int c = 0; c < 2; ++c)
    {
        const float flash = b.mClipFlash[c];
        if (flash <= 0.0f)
            continue;
        // A flash of 0.5 gives alpha 128; a flash of 1 or more saturates at 255.
        const auto alpha = flash >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::roundToInt (flash * 255.0f);
        const auto& ch = channels[c];
        g.setColour (RED_100.withAlpha (alpha));
        // A 2-pixel marker at the end a full bar reaches: the right end when horizontal and the
        // top when vertical.
        g.fillRect (mIsHorizontal ? juce::Rectangle<float> (ch.getRight() - 2.0f, ch.getY(), 2.0f, ch.getHeight())
                                  : juce::Rectangle<float> (ch.getX(), ch.getY(), ch.getWidth(), 2.0f));
    }
}
