/*
 * Paints the knob's top layer. Each paint reads the knob's value and the parameter's live value,
 * draws the modulation overlay for the shown modulator when the knob is bound, then the track
 * split at the live angle and the tick at the knob's own value. angleOf clamps every proportion to
 * the rotary sweep, so arcs reaching past either end stop there. The overlay reads connection
 * state from the modulation manager and audio graph, picks colours by bypass and highlight, and
 * draws the amount arc plus, for a depth-modulated connection, range arcs with end ticks. paint
 * sets mValueProportion and mModulationRadius, which the connection drawing reads; listener
 * callbacks only trigger repaints.
 */
#include "QXVRotaryModulationRings.h"

#include "QXVKnobContainerInterface.h"
#include "QXVParameterKnob.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <cmath>

using namespace QXVInterfaceDefines;

QXVRotaryModulationRings::QXVRotaryModulationRings (QXVParameterKnob* knob)
    : QXVKnobLayerBase (knob),
      QXVModulationManager::Listener (knob->mProcessorInterface),
      QXVModulationHighlightState::Listener (knob->mProcessorInterface)
{
    // Neither this layer nor its children take mouse clicks, so clicks reach the components
    // beneath it.
    setInterceptsMouseClicks (false, false);
}

QXVRotaryModulationRings::~QXVRotaryModulationRings() = default;

float QXVRotaryModulationRings::angleOf (float proportion) const
{
    const auto rotary = mKnob->getRotaryParameters();
    // Example with a sweep from -2.4 to 2.4: proportion 0.5 gives 0; 1.2 gives 3.36, clamped to
    // 2.4; -0.1 gives -2.88, clamped to -2.4.
    const auto angle = rotary.startAngleRadians + proportion * (rotary.endAngleRadians - rotary.startAngleRadians);
    if (angle < rotary.startAngleRadians)
        return rotary.startAngleRadians;
    return juce::jmin (angle, rotary.endAngleRadians);
}

int QXVRotaryModulationRings::getShownModulator() const
{
    // -1 makes the overlay draw nothing.
    return mKnob->mContainer != nullptr ? mKnob->mContainer->getShownModulatorIndex() : -1;
}

void QXVRotaryModulationRings::_strokeArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, float width,
                                           juce::Colour colour, juce::PathStrokeType::EndCapStyle cap)
{
    juce::Path arc;
    // Angles follow JUCE's arc convention: zero at 12 o'clock, increasing clockwise.
    arc.addCentredArc (mArcCentre.x, mArcCentre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, cap));
}

void QXVRotaryModulationRings::paint (juce::Graphics& g)
{
    auto* processor = mKnob->mProcessorInterface;
    const auto rotary = mKnob->getRotaryParameters();

    // Stored for this paint; the connection drawing and the brushed offsets are measured from it.
    mValueProportion = (float) mKnob->valueToProportionOfLength (mKnob->getValue());
    mValueAngle = angleOf (mValueProportion);

    const bool bound = mKnob->mIsConnected && mKnob->mParameter != nullptr;
    auto* parameters = processor != nullptr ? processor->getParameterManagerInterface() : nullptr;
    // The live value is used as a proportion. When unbound or without a parameter manager, the
    // split falls at the knob's own value.
    mLiveAngle = bound && parameters != nullptr ? angleOf (parameters->getLiveParameterValue (mKnob->mParameterIndex)) : mValueAngle;

    // Places the ring's centre line half its width plus the gap outside the face; e.g. width 4,
    // face 60, gap 2 gives 2 + 30 + 2 = 34.
    mModulationRadius = mModulationRingWidth / 2.0f + mFaceDiameter / 2.0f + mModulationRingGap;

    // Drawn first, so the track and tick paint over it.
    if (bound)
        _paintModulationOverlay (g);

    const auto trackStroke = juce::PathStrokeType (mTrackWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    mTrackPath.clear();
    // The remainder of the sweep, from the live angle to the end, in the darker tone.
    mTrackPath.addCentredArc (mArcCentre.x, mArcCentre.y, mTrackRadius, mTrackRadius, 0.0f, mLiveAngle, rotary.endAngleRadians, true);
    g.setColour (Colors::MONO_400);
    g.strokePath (mTrackPath, trackStroke);

    juce::Path valueArc;
    // The part from the start to the live angle, in the lighter tone.
    valueArc.addCentredArc (mArcCentre.x, mArcCentre.y, mTrackRadius, mTrackRadius, 0.0f, rotary.startAngleRadians, mLiveAngle, true);
    g.setColour (Colors::MONO_200);
    g.strokePath (valueArc, trackStroke);

    // Subtracting a half turn maps the arc convention onto cos and sin, whose zero is at 3
    // o'clock; angle 0 gives (0, -1), straight up on screen.
    const juce::Point<float> direction (std::cos (mValueAngle - juce::MathConstants<float>::halfPi),
                                        std::sin (mValueAngle - juce::MathConstants<float>::halfPi));
    juce::Path tick;
    tick.startNewSubPath (mArcCentre + direction * (mFaceDiameter / 2.0f));
    // The tick runs from the face edge to the track's outer edge, in the colour still set from the
    // value arc.
    tick.lineTo (mArcCentre + direction * (mTrackRadius + mTrackWidth / 2.0f));
    g.strokePath (tick, juce::PathStrokeType (mTrackWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QXVRotaryModulationRings::_paintModulationOverlay (juce::Graphics& g)
{
    auto* processor = mKnob->mProcessorInterface;
    auto* modulation = processor->getModulationManager();
    auto* graph = processor->getAudioGraphManagerInterface();
    const int modulator = getShownModulator();
    // Draws nothing without a container, either manager or a shown modulator.
    if (mKnob->mContainer == nullptr || modulation == nullptr || graph == nullptr || modulator < 0)
        return;

    const auto& info = mKnob->mParameter->getParamInfo();
    const int index = mKnob->mParameterIndex;
    // Each modulator has its own input channel after the parameter's offset; e.g. offset 4 and
    // modulator 2 give channel 6.
    const int channel = info.modulationChannelOffset + modulator;
    // Also requires a graph connection into that channel of the parameter's node.
    if (! info.isModulatable || ! graph->connectionExists (-1, 0, info.nodeID, channel))
        return;

    ConnectionState state;
    state.amount = modulation->getModulationAmount (index, modulator);
    state.bipolar = modulation->isModulationBiPolar (index, modulator);
    state.depthRange = modulation->getDepthModulationRange (index, modulator);
    state.bypassed = modulation->isModulationBypassed (index, modulator);
    state.depthModulated = graph->destinationContainsAnyConnections (info.nodeID, channel);
    state.currentModulator = modulation->getModulationHighlightState()->getCurrentModulator();
    paintConnection (g, state, modulator, *modulation);
}

QXVModulationManager::ModulationColour QXVRotaryModulationRings::getConnectionColour (const ConnectionState& state, int modulator)
{
    if (state.bypassed)
        return QXVModulationManager::BypassedModulatorColour;
    // Bypass wins over highlighting. With current modulator 3, modulator 2 gets the other colour;
    // with no current modulator, a depth-modulated connection still counts as current.
    const bool current = state.currentModulator == modulator || (state.depthModulated && state.currentModulator == -1);
    return current ? QXVModulationManager::CurrentModulatorColour : QXVModulationManager::OtherModulatorColour;
}

void QXVRotaryModulationRings::paintConnection (juce::Graphics& g, const ConnectionState& state, int modulator,
                                                const QXVModulationManager& modulation)
{
    const auto& colours = modulation.getModulationColours (getConnectionColour (state, modulator));
    // A bipolar amount reaches both ways from the value: the arc spans twice the stored amount.
    const auto amount = state.bipolar ? 2.0f * state.amount : state.amount;
    paintModulationAmount (g, state.bipolar, mModulationRadius, amount, colours.first);
    if (! state.depthModulated)
        return;

    // The depth is doubled for bipolar connections, matching the amount.
    const auto depth = state.bipolar ? 2.0f * state.depthRange : state.depthRange;
    const auto p = mValueProportion;
    const auto rangeArc = [&] (float from, float to)
    { _strokeArc (g, mModulationRadius, angleOf (from), angleOf (to), mModulationRingWidth, colours.second, juce::PathStrokeType::butt); };
    if (state.bipolar)
    {
        // Bipolar example: value 0.5, amount 0.2 after doubling, depth 0.1 gives range arcs from
        // 0.6 to 0.65 and from 0.4 to 0.35.
        rangeArc (p + amount / 2.0f, p + amount / 2.0f + depth / 2.0f);
        rangeArc (p - amount / 2.0f, p - amount / 2.0f - depth / 2.0f);
    }
    else
    {
        // Unipolar example: value 0.5, amount 0.1, depth 0.05 gives 0.6 to 0.65.
        rangeArc (p + amount, p + amount + depth);
    }

    const auto tickColour = juce::Colour (RANGE_TICK_COLOUR);
    paintRangeIndicatorLine (g, state.bipolar, mModulationRadius, amount, tickColour);
    // Ticks sit at the amount's end and the range's outer end; in the bipolar example above, at
    // 0.6, 0.4, 0.65 and 0.35.
    paintRangeIndicatorLine (g, state.bipolar, mModulationRadius, amount + depth, tickColour);
}

void QXVRotaryModulationRings::paintModulationAmount (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour)
{
    auto begin = mValueProportion;
    if (bipolar)
        begin -= amount / 2.0f;
    _strokeArc (g, radius, angleOf (begin), angleOf (begin + amount), mModulationRingWidth, colour, juce::PathStrokeType::butt);
}

void QXVRotaryModulationRings::paintRangeIndicatorLine (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour)
{
    // Each tick is a 0.01-proportion arc at t; at 0.995 clamping halves it, and at 1 or beyond it
    // has no length.
    const auto tickAt = [&] (float t) { _strokeArc (g, radius, angleOf (t), angleOf (t + 0.01f), mModulationRingWidth, colour, juce::PathStrokeType::butt); };
    if (bipolar)
    {
        tickAt (mValueProportion + amount / 2.0f);
        tickAt (mValueProportion - amount / 2.0f);
    }
    else
    {
        tickAt (mValueProportion + amount);
    }
}

void QXVRotaryModulationRings::modulatorsHighlightStateChanged()
{
    // Any highlight change can alter the colour choice, so this always repaints.
    repaint();
}

void QXVRotaryModulationRings::connectionBypassStateChanged (int parameterIndex, int modulatorIndex)
{
    // Repaints only for this knob's parameter and the modulator currently shown.
    if (parameterIndex == mKnob->mParameterIndex && modulatorIndex == getShownModulator())
        repaint();
}
