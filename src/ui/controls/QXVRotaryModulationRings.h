#pragma once

#include "QXVKnobLayerBase.h"
#include "modulation/QXVModulationHighlightState.h"
#include "modulation/QXVModulationManager.h"

// Top layer of every rotary knob: the value track split at the live value, the indicator tick at
// the knob's own value and, for the modulator the container's depth slider shows, the modulation
// amount arc and its depth-range arcs on a ring between the face and the track. Message thread.
class QXVRotaryModulationRings : public QXVKnobLayerBase,
                                 public QXVModulationManager::Listener,
                                 public QXVModulationHighlightState::Listener
{
public:
    explicit QXVRotaryModulationRings (QXVParameterKnob* knob);
    ~QXVRotaryModulationRings() override;

    void paint (juce::Graphics& g) override;
    void modulatorsHighlightStateChanged() override;
    void connectionBypassStateChanged (int parameterIndex, int modulatorIndex) override;

    // What the rings draw of one modulation connection, as read from the modulation manager.
    struct ConnectionState
    {
        float amount = 0.0f;
        float depthRange = 0.0f;
        bool bipolar = false;
        bool bypassed = false;
        // The connection's depth is itself modulated.
        bool depthModulated = false;
        // The highlight state's current modulator, -1 for none.
        int currentModulator = -1;
    };

    // The colour pair a connection of the modulator is drawn with. Without a current modulator a
    // plain connection counts as another modulator's, a depth-modulated one as the current one's.
    static QXVModulationManager::ModulationColour getConnectionColour (const ConnectionState& state, int modulator);

    // Draws the amount arc and, for a depth-modulated connection, the range arcs and their end
    // ticks, around the value proportion of the last paint.
    void paintConnection (juce::Graphics& g, const ConnectionState& state, int modulator, const QXVModulationManager& modulation);

    void paintModulationAmount (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour);
    void paintRangeIndicatorLine (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour);

    // The rotary angle of a value proportion, kept within the knob's sweep.
    float angleOf (float proportion) const;
    // The modulator whose connection the rings show: the container's depth-slider modulator, -1
    // outside a container.
    int getShownModulator() const;

    juce::Point<float> mArcCentre;
    float mModulationRadius = 0.0f;
    float mModulationRingWidth = 0.0f;
    float mModulationRingGap = 0.0f;
    float mTrackWidth = 0.0f;
    float mValueProportion = 0.0f;
    float mValueAngle = 0.0f;
    float mLiveAngle = 0.0f;
    float mFaceDiameter = 0.0f;
    float mTrackRadius = 0.0f;
    juce::Path mTrackPath;

    // Colour of the end ticks of a depth range: a dark grey at half alpha.
    static constexpr juce::uint32 RANGE_TICK_COLOUR = 0x801e1e1e;

private:
    void _paintModulationOverlay (juce::Graphics& g);
    void _strokeArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, float width, juce::Colour colour,
                     juce::PathStrokeType::EndCapStyle cap);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVRotaryModulationRings)
};
