/*
 * Paints the value fill and modulation display of a linear slider. paint records the knob's
 * proportion and fills the strip up to the parameter's value. It then finds the modulator the
 * container shows and, if that connection exists, draws either a plain amount bar or a depth
 * envelope with the amount bar inside it. Both paths share one envelope path. Each clip starts
 * with saveState in _clipToSliderBounds and ends with restoreState in the caller.
 */
#include "QXVSliderModulationLines.h"

#include "QXVKnobContainerInterface.h"
#include "QXVParameterKnob.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

namespace
{
juce::Path roundedRectangle (juce::Rectangle<float> area, float radius)
{
    juce::Path path;
    path.addRoundedRectangle (area, radius);
    return path;
}
} // namespace

QXVSliderModulationLines::QXVSliderModulationLines (QXVParameterKnob* knob) :
    QXVKnobLayerBase (knob),
    mValueFillColour (QXVInterfaceDefines::Colors::MONO_800)
{
    setInterceptsMouseClicks (false, false);
}

QXVSliderModulationLines::~QXVSliderModulationLines() = default;

void QXVSliderModulationLines::paint (juce::Graphics& g)
{
    const auto r = mTrackBounds;
    // Stored before the connection check so the bars drawn later in this call start at the
    // slider's current position.
    mValueProportion = (float) mKnob->valueToProportionOfLength (mKnob->getValue());
    if (! mKnob->mIsConnected || mKnob->mParameter == nullptr)
        return;

    // The value fill follows the parameter's own value, not the slider's proportion.
    const float v = mKnob->mParameter->getValue();
    // v serves as a 0 to 1 fraction of the strip: 0.25 on a 100-wide horizontal strip fills 25
    // pixels from the left; vertical fills grow up from the bottom.
    const auto fill = mIsVertical
                          ? juce::Rectangle<float> (r.getX(), r.getY() + r.getHeight() - v * r.getHeight(), r.getWidth(), v * r.getHeight())
                          : juce::Rectangle<float> (r.getX(), r.getY(), v * r.getWidth(), r.getHeight());
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip is the track grown by half a pixel on each side, so the fill reaches the
        // antialiased edge.
        g.reduceClipRegion (roundedRectangle (
            { r.getX() - 0.5f, r.getY() - 0.5f, std::max (r.getWidth() + 1.0f, 0.0f), std::max (r.getHeight() + 1.0f, 0.0f) },
            mTrackCornerRadius));
        g.setColour (mValueFillColour);
        if (mRoundedValueFill)
            g.fillRoundedRectangle (fill, mTrackCornerRadius);
        else
            g.fillRect (fill);
    }

    auto* processor = mKnob->mProcessorInterface;
    auto* modulation = processor != nullptr ? processor->getModulationManager() : nullptr;
    auto* graph = processor != nullptr ? processor->getAudioGraphManagerInterface() : nullptr;
    if (mKnob->mContainer == nullptr || modulation == nullptr || graph == nullptr)
        return;
    const int k = mKnob->mContainer->getShownModulatorIndex();
    if (k < 0)
        return;

    const auto& info = mKnob->mParameter->getParamInfo();
    // Modulator k's channel on the node is the parameter's modulation offset plus k: offset 8 and
    // modulator 2 give channel 10.
    const int channel = info.modulationChannelOffset + k;
    if (! info.isModulatable || ! graph->connectionExists (-1, 0, info.nodeID, channel))
        return;

    const int current = modulation->getModulationHighlightState()->getCurrentModulator();
    const bool bypassed = _readConnection (k).bypassed;
    using Which = QXVModulationManager::ModulationColour;
    // A bypassed connection wins; otherwise the current modulator, or any modulator in the depth
    // case when none is current (-1), gets the current colours.
    const auto pairFor = [&] (bool depthModulated)
    {
        if (bypassed)
            return modulation->getModulationColours (Which::BypassedModulatorColour);
        if (current == k || (depthModulated && current == -1))
            return modulation->getModulationColours (Which::CurrentModulatorColour);
        return modulation->getModulationColours (Which::OtherModulatorColour);
    };

    juce::Path envelope;
    if (graph->destinationContainsAnyConnections (info.nodeID, channel))
        _paintDepthEnvelope (g, k, pairFor (true), envelope);
    else
        paintModulationAmount (g, k, pairFor (false).first, envelope);

    // Only sliders with a rounded clip outline the envelope, in MONO_800 and inside the track's
    // rounded shape.
    if (! mClipToRectangle)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (roundedRectangle (r, mTrackCornerRadius));
        g.setColour (QXVInterfaceDefines::Colors::MONO_800);
        g.strokePath (envelope, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

QXVSliderModulationLines::ConnectionSettings QXVSliderModulationLines::_readConnection (int k)
{
    // Settings are read fresh on every call by the knob's parameter index; the method is virtual
    // so a subclass can supply others.
    auto* modulation = mKnob->mProcessorInterface->getModulationManager();
    const int index = mKnob->mParameterIndex;
    return { modulation->getModulationAmount (index, k), modulation->getDepthModulationRange (index, k),
             modulation->isModulationBypassed (index, k), modulation->isModulationBiPolar (index, k) };
}

float QXVSliderModulationLines::_getBarY() const
{
    const auto r = mTrackBounds;
    // Centred bars sit mid-strip; otherwise the bar lane lies above the strip with a 2-pixel gap.
    return mCentreBars ? r.getY() + r.getHeight() / 2.0f - mBarThickness / 2.0f : r.getY() - mBarThickness - 2.0f;
}

juce::Rectangle<float> QXVSliderModulationLines::_getAmountBar (float a, bool bipolar) const
{
    const auto r = mTrackBounds;
    const float p = mValueProportion;
    const float t = mBarThickness;
    if (mIsVertical)
    {
        const float x = r.getRight() + 2.0f;
        const float yv = r.getY() + r.getHeight() - p * r.getHeight();
        const float len = std::abs (a * r.getHeight());
        const float y = bipolar ? yv - len / 2.0f : (a >= 0.0f ? yv - len : yv);
        return { x, y, t, len };
    }
    const float xv = r.getX() + p * r.getWidth();
    const float len = std::abs (a * r.getWidth());
    // Bipolar bars centre on the value position; unipolar ones start there and extend the amount's
    // way: at 0.5 on a 100-wide strip, -0.2 spans 30 to 50.
    const float x = bipolar ? xv - len / 2.0f : (a < 0.0f ? xv - len : xv);
    return { x, _getBarY(), len, t };
}

void QXVSliderModulationLines::paintModulationAmount (juce::Graphics& g, int k, juce::Colour colour, juce::Path& envelope)
{
    const auto connection = _readConnection (k);
    const bool bipolar = connection.bipolar;
    // Bypassed connections draw a zero-length bar. Bipolar amounts are doubled because the bar is
    // split around the value, so each side shows the full amount.
    float a = connection.bypassed ? 0.0f : connection.amount;
    if (bipolar)
        a *= 2.0f;

    _clipToSliderBounds (g);
    const auto bar = _getAmountBar (a, bipolar);
    // On the plain path the envelope is still empty and becomes this bar's outline; after
    // _paintDepthEnvelope the bar is clipped to the range envelope.
    if (envelope.isEmpty())
        envelope.addRoundedRectangle (bar, mBarCornerRadius);
    g.reduceClipRegion (envelope);
    g.setColour (colour);
    g.fillRect (bar);
    g.restoreState();
}

void QXVSliderModulationLines::_clipToSliderBounds (juce::Graphics& g)
{
    const auto r = mTrackBounds;
    g.saveState();
    if (mClipToRectangle)
        g.reduceClipRegion ((mIsVertical ? juce::Rectangle<float> (r.getX(), r.getY(), (float) getWidth(), r.getHeight())
                                         : juce::Rectangle<float> (r.getX(), 0.0f, r.getWidth(), (float) getHeight()))
                                .getSmallestIntegerContainer());
    else
        g.reduceClipRegion (roundedRectangle (r, mTrackCornerRadius));
}

void QXVSliderModulationLines::_paintDepthEnvelope (juce::Graphics& g, int k, const std::pair<juce::Colour, juce::Colour>& colours,
                                                    juce::Path& envelope)
{
    const auto connection = _readConnection (k);
    const float a = connection.amount;
    const float d = connection.depthRange;
    const bool bipolar = connection.bipolar;
    const auto r = mTrackBounds;
    const float p = mValueProportion;
    const float t = mBarThickness;

    _clipToSliderBounds (g);

    juce::Path bars, ends;
    juce::Rectangle<float> first;
    const auto addLine = [&ends] (float x1, float y1, float x2, float y2)
    {
        ends.startNewSubPath (x1, y1);
        ends.lineTo (x2, y2);
    };
    // Adds a range bar |d| strip-lengths long starting at proportion at, or ending there when
    // growsBack: at 0.7 with d 0.2 on a 100-wide strip it spans 70 to 90. Its two end lines go
    // into ends.
    const auto rangeBar = [&] (float at, bool growsBack)
    {
        juce::Rectangle<float> bar;
        if (mIsVertical)
        {
            const float len = std::abs (d * r.getHeight());
            float y = r.getY() + r.getHeight() - at * r.getHeight();
            if (growsBack)
                y -= len;
            bar = { r.getRight() + 2.0f, y, t, len };
            addLine (bar.getX(), bar.getBottom(), bar.getRight(), bar.getBottom());
            addLine (bar.getX(), bar.getY(), bar.getRight(), bar.getY());
        }
        else
        {
            const float len = std::abs (d * r.getWidth());
            float x = at * r.getWidth() + r.getX();
            if (growsBack)
                x -= len;
            bar = { x, _getBarY(), len, t };
            addLine (bar.getX(), bar.getY(), bar.getX(), bar.getBottom());
            addLine (bar.getRight(), bar.getY(), bar.getRight(), bar.getBottom());
        }
        bars.addRoundedRectangle (bar, mBarCornerRadius);
        return bar;
    };

    // Horizontal bars grow back for a negative range, vertical ones (measured downwards) for a positive one.
    first = rangeBar (a + p, mIsVertical ? d >= 0.0f : d < 0.0f);
    // A bipolar range gets a mirrored second bar at p - a, and one rounded box over both bars
    // becomes the envelope.
    if (bipolar)
    {
        rangeBar (p - a, mIsVertical ? d < 0.0f : d >= 0.0f);
        envelope.addRoundedRectangle (bars.getBounds(), mBarCornerRadius);
    }
    else if (mIsVertical)
    {
        const float thumb = r.getY() + r.getHeight() - p * r.getHeight();
        const float top = std::min (first.getY(), thumb);
        const float bottom = std::max (first.getBottom(), thumb);
        envelope.addRoundedRectangle (juce::Rectangle<float> (first.getX(), top, t, bottom - top), mBarCornerRadius);
    }
    else
    {
        // A unipolar envelope spans from the thumb to the far end of the range bar: thumb 50 with
        // a bar from 70 to 90 gives 50 to 90.
        const float thumb = r.getX() + p * r.getWidth();
        const float left = std::min (first.getX(), thumb);
        const float right = std::max (first.getRight(), thumb);
        envelope.addRoundedRectangle (juce::Rectangle<float> (left, first.getY(), right - left, t), mBarCornerRadius);
    }

    // The envelope fill comes first, so the amount bar then draws over it in the pair's first
    // colour.
    g.setColour (colours.second);
    g.fillPath (envelope);
    g.restoreState();

    paintModulationAmount (g, k, colours.first, envelope);

    // The end lines are stroked last and clipped to the envelope, so any part of them outside it
    // is hidden.
    if (! ends.isEmpty())
    {
        _clipToSliderBounds (g);
        g.reduceClipRegion (envelope);
        g.setColour (juce::Colour (RANGE_LINE_COLOUR));
        g.strokePath (ends, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.restoreState();
    }
}
