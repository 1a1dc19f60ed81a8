/*
 * Turns a knob style into a new layer group that the caller owns. Rotary styles get a face layer
 * with a modulation rings layer above it, and their ring geometry is written into the rings.
 * Linear slider styles get a group built from a drag type and two size values. Each layer keeps
 * the knob pointer it is given.
 */
#include "QXVKnobStyleFactory.h"

#include "QXVRotaryDarkSteelMiniKnob.h"
#include "QXVRotaryDarkSteelMiniKnobLayerGroup.h"
#include "QXVRotaryGearKnob.h"
#include "QXVRotaryGearKnobLayerGroup.h"
#include "QXVRotaryLightSteelMiniKnob.h"
#include "QXVRotaryLightSteelMiniKnobLayerGroup.h"
#include "QXVRotaryMacroLargeKnob.h"
#include "QXVRotaryMacroLargeKnobLayerGroup.h"
#include "QXVRotaryMacroMiniKnobLayerGroup.h"
#include "QXVRotaryMacroSmallKnob.h"
#include "QXVRotaryMacroSmallKnobLayerGroup.h"
#include "QXVSliderStandInLayerGroup.h"

namespace QXVKnobStyleFactory
{
namespace
{
// The rings around a rotary face, in pixels of the knob.
struct RingGeometry
{
    juce::Point<float> arcCentre;
    // The styles below fill these by aggregate initialisation in this order, so Gear's { 3, 1, 2,
    // 42, 27 } is ring width 3, gap 1, track width 2, face diameter 42 and track radius 27.
    float modulationRingWidth, modulationRingGap, trackWidth, faceDiameter, trackRadius;
};

// Group must have mKnobFace and mModulationRings, and Face must be constructible from the knob
// pointer. The face is added first, so the rings paint on top of it.
template <typename Group, typename Face>
std::unique_ptr<QXVKnobLayerGroupBase> makeRotary (QXVParameterKnob* knob, const RingGeometry& ring)
{
    auto group = std::make_unique<Group>();
    group->mKnobFace = std::make_unique<Face> (knob);
    group->mModulationRings = std::make_unique<QXVRotaryModulationRings> (knob);
    group->addAndMakeVisible (*group->mKnobFace);
    group->addAndMakeVisible (*group->mModulationRings);

    // Every ring value is copied into the rings layer; the group keeps no RingGeometry of its own.
    auto& rings = *group->mModulationRings;
    rings.mArcCentre = ring.arcCentre;
    rings.mModulationRingWidth = ring.modulationRingWidth;
    rings.mModulationRingGap = ring.modulationRingGap;
    rings.mTrackWidth = ring.trackWidth;
    rings.mFaceDiameter = ring.faceDiameter;
    rings.mTrackRadius = ring.trackRadius;
    return group;
}

constexpr int horizontal = juce::Slider::LinearHorizontal;
constexpr int vertical = juce::Slider::LinearVertical;
} // namespace

std::unique_ptr<QXVKnobLayerGroupBase> createLayerGroup (QXVParameterKnobStyle style, QXVParameterKnob* knob)
{
    // One geometry is shared by the three mini styles; unlike the other rotary styles, its ring
    // gap is 0.
    const RingGeometry mini { { 23.0f, 23.0f }, 2.5f, 0.0f, 1.5f, 32.0f, 20.0f };
    // Switching on the int lets a value outside the enum reach the default case.
    switch ((int) style)
    {
        case MacroSmall:
            return makeRotary<QXVRotaryMacroSmallKnobLayerGroup, QXVRotaryMacroSmallKnob> (knob, { { 52.0f, 53.0f }, 3.0f, 1.0f, 2.0f, 60.0f, 36.0f });
        case MacroLarge:
            return makeRotary<QXVRotaryMacroLargeKnobLayerGroup, QXVRotaryMacroLargeKnob> (knob, { { 79.0f, 78.0f }, 5.0f, 1.0f, 3.0f, 92.0f, 54.5f });
        case MacroMini: return makeRotary<QXVRotaryMacroMiniKnobLayerGroup, QXVRotaryDarkSteelMiniKnob> (knob, mini);
        case Gear: return makeRotary<QXVRotaryGearKnobLayerGroup, QXVRotaryGearKnob> (knob, { { 55.0f, 42.0f }, 3.0f, 1.0f, 2.0f, 42.0f, 27.0f });
        case LightSteelMini: return makeRotary<QXVRotaryLightSteelMiniKnobLayerGroup, QXVRotaryLightSteelMiniKnob> (knob, mini);
        case DarkSteelMini: return makeRotary<QXVRotaryDarkSteelMiniKnobLayerGroup, QXVRotaryDarkSteelMiniKnob> (knob, mini);

        // The linear sliders' looks are not built yet: each stands in with its drag direction and size.
        case SliderHorizontalSmall: return std::make_unique<QXVSliderStandInLayerGroup> (horizontal, 115, 46);
        case SliderVerticalSmall: return std::make_unique<QXVSliderStandInLayerGroup> (vertical, 34, 92);
        case SliderVerticalMini: return std::make_unique<QXVSliderStandInLayerGroup> (vertical, 40, 64);
        case SliderHorizontalLarge: return std::make_unique<QXVSliderStandInLayerGroup> (horizontal, 189, 48);
        case SliderHorizontalMeterLarge: return std::make_unique<QXVSliderStandInLayerGroup> (horizontal, 180, 30);
        case SliderVerticalMeterLarge: return std::make_unique<QXVSliderStandInLayerGroup> (vertical, 40, 176);
        case SliderHorizontalTiny: return std::make_unique<QXVSliderStandInLayerGroup> (horizontal, 130, 22);
        case SliderHorizontalDryWet: return std::make_unique<QXVSliderStandInLayerGroup> (horizontal, 317, 20);
        // A null result makes QXVKnobContainer::setKnobStyle keep its current style.
        default: return nullptr;
    }
}
} // namespace QXVKnobStyleFactory
