/*
 * Checks, for each rotary knob style, what the knob builds when it is styled. It checks which
 * layer-group and face classes are created, how the face and modulation rings are stacked and
 * sized, the geometry figures the group reports, and the ring radii. It also checks how restyling
 * and refused styles change the knob's child components. Every test builds a KnobFixture, so the
 * knob has the container's range and arc before setKnobStyle runs. The helpers at the top walk
 * direct children only, so each check sees one level of the tree: knob to group, or group to
 * layers.
 */
#include "KnobFixture.h"
#include "KnobTestProcessor.h"
#include "support/UiHarness.h"

#include "frame/QXVLogger.h"
#include "ui/controls/QXVRotaryDarkSteelMiniKnob.h"
#include "ui/controls/QXVRotaryDarkSteelMiniKnobLayerGroup.h"
#include "ui/controls/QXVRotaryGearKnob.h"
#include "ui/controls/QXVRotaryGearKnobLayerGroup.h"
#include "ui/controls/QXVRotaryLightSteelMiniKnob.h"
#include "ui/controls/QXVRotaryLightSteelMiniKnobLayerGroup.h"
#include "ui/controls/QXVRotaryMacroLargeKnob.h"
#include "ui/controls/QXVRotaryMacroLargeKnobLayerGroup.h"
#include "ui/controls/QXVRotaryMacroMiniKnobLayerGroup.h"
#include "ui/controls/QXVRotaryMacroSmallKnob.h"
#include "ui/controls/QXVRotaryMacroSmallKnobLayerGroup.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

#include <typeindex>

using namespace orbitone::test;

namespace
{
// Keeps only the direct children that dynamic_cast to Child, in child order. In JUCE that order is
// z-order, so index 0 is the bottom-most child. An empty array means no child of that type, which
// several checks count on.
template <typename Child>
juce::Array<Child*> childrenOfType (const juce::Component& parent)
{
    juce::Array<Child*> children;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Child*> (child))
            children.add (typed);
    return children;
}

// Layers are the group's children, not the knob's, so this is called on the group that
// getLayerGroup returns.
juce::Array<QXVKnobLayerBase*> layersOf (const juce::Component& group) { return childrenOfType<QXVKnobLayerBase> (group); }
// Used to prove that exactly one group is attached after styling or restyling. A restyle that left
// an old group behind would make this return 2.
juce::Array<QXVKnobLayerGroupBase*> groupsOf (const juce::Component& knob) { return childrenOfType<QXVKnobLayerGroupBase> (knob); }
} // namespace

// One row per rotary style, giving the expected group class, face class and the rectangles the
// group reports. MacroMini pairs its own group with the DarkSteelMini face class, so the face type
// is checked apart from the group type. LightSteelMini and DarkSteelMini share every figure.
TEST (KnobStyles, EachRotaryStyleBuildsItsGroupFaceAndRings)
{
    KnobTestProcessor processor;
    struct Case
    {
        QXVParameterKnobStyle style;
        std::type_index group, face;
        juce::Rectangle<int> container, knob, modSlider, modDropdown;
        float labelWidth;
    };
    const Case cases[] = {
        { MacroSmall, typeid (QXVRotaryMacroSmallKnobLayerGroup), typeid (QXVRotaryMacroSmallKnob), { 0, 0, 144, 108 }, { 20, 0, 104, 90 }, { 14, 22, 15, 15 }, { 14, 38, 15, 15 }, 0.8f },
        { MacroLarge, typeid (QXVRotaryMacroLargeKnobLayerGroup), typeid (QXVRotaryMacroLargeKnob), { 0, 0, 218, 152 }, { 30, 0, 158, 134 }, { 24, 24, 24, 24 }, { 24, 52, 24, 24 }, 0.8f },
        { MacroMini, typeid (QXVRotaryMacroMiniKnobLayerGroup), typeid (QXVRotaryDarkSteelMiniKnob), { 0, 0, 80, 85 }, { 17, 26, 46, 46 }, { 9, 15, 15, 15 }, { 56, 15, 15, 15 }, 0.85f },
        { Gear, typeid (QXVRotaryGearKnobLayerGroup), typeid (QXVRotaryGearKnob), { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 }, 0.8f },
        { LightSteelMini, typeid (QXVRotaryLightSteelMiniKnobLayerGroup), typeid (QXVRotaryLightSteelMiniKnob), { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f },
        { DarkSteelMini, typeid (QXVRotaryDarkSteelMiniKnobLayerGroup), typeid (QXVRotaryDarkSteelMiniKnob), { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f },
    };
    for (const auto& c : cases)
    {
        // The style's enum value tags each failure, because one loop covers all six styles.
        SCOPED_TRACE ((int) c.style);
        KnobFixture fixture (&processor, c.style);
        auto& knob = fixture.knob;
        auto* group = knob.getLayerGroup();
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (std::type_index (typeid (*group)), c.group);
        EXPECT_EQ (groupsOf (knob).size(), 1);
        EXPECT_EQ (group->getParentComponent(), &knob);
        EXPECT_TRUE (group->isVisible());

        // Face at the bottom, rings on top, both the group's (and the knob's) full size.
        const auto layers = layersOf (*group);
        // ASSERT so that layers[0] and layers[1] below are never read out of range. A style that
        // added a third layer fails here.
        ASSERT_EQ (layers.size(), 2);
        const auto* face = layers[0];
        EXPECT_EQ (std::type_index (typeid (*face)), c.face);
        EXPECT_NE (dynamic_cast<QXVRotaryModulationRings*> (layers[1]), nullptr);
        // The face's child index must be lower than the rings' index, so the rings paint above the
        // face.
        EXPECT_LT (group->getIndexOfChildComponent (layers[0]), group->getIndexOfChildComponent (layers[1]));
        for (auto* layer : layers)
        {
            EXPECT_TRUE (layer->isVisible());
            // Each layer spans the knob's width and height at the group's origin. For Gear that is
            // 0,0,110,72, not the 110x89 container.
            EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 0, c.knob.getWidth(), c.knob.getHeight()));
            EXPECT_EQ (layer->mKnob, &knob);
        }

        // The knob takes the group's knob size and drag direction; the group covers it.
        EXPECT_EQ (knob.getWidth(), c.knob.getWidth());
        EXPECT_EQ (knob.getHeight(), c.knob.getHeight());
        EXPECT_EQ (group->getBounds(), knob.getLocalBounds());
        // Rotary styles still use a vertical linear slider, so dragging up or down turns the knob.
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::LinearVertical);

        // Clicks pass through every layer to the knob.
        EXPECT_EQ (knob.getComponentAt (knob.getLocalBounds().getCentre()), &knob);

        // The group reports the container size, the knob's place inside it and the places of the
        // depth slider and its dropdown. For MacroSmall the knob sits at x 20 in a 144x108
        // container.
        EXPECT_EQ (group->getKnobContainerSize(), c.container);
        EXPECT_EQ (group->getParameterKnobBounds(), c.knob);
        EXPECT_EQ (group->getModSliderBounds(), c.modSlider);
        EXPECT_EQ (group->getModDropdownBounds(), c.modDropdown);
        EXPECT_FLOAT_EQ (group->getLabelWidth(), c.labelWidth);
        EXPECT_FLOAT_EQ (group->getLabelFont().getHeight(), QXVInterfaceDefines::Fonts::INTERTEXT_SM.get().getHeight());
        EXPECT_EQ (group->getLabelJustification(), juce::Justification::horizontallyCentred | juce::Justification::bottom);
        // Pins the raw number as well: JUCE's horizontallyCentred flag is 4 and bottom is 16, so
        // the combination is 20.
        EXPECT_EQ (group->getLabelJustification(), 20);
        EXPECT_EQ (group->getLabelLayout(), QXVKnobLayerGroupBase::centredInContainer);
        EXPECT_EQ (group->getLabelY(), 0);
        EXPECT_EQ (group->getLabelColorDark(), QXVInterfaceDefines::Colors::MONO_600);
        EXPECT_EQ (group->getLabelColorLight(), QXVInterfaceDefines::Colors::MONO_100);
        EXPECT_TRUE (group->hasFixedSize());
        EXPECT_TRUE (group->shouldBufferToImage());
        EXPECT_TRUE (group->hasLabel());
    }
}

// Per-style ring figures read straight from the rings layer. The track must fit inside the knob
// with half its stroke width around the track radius. For MacroSmall that is a radius of 36 + 2/2
// = 37 around (52, 53), so x 15..89 and y 16..90 inside 104x90. For Gear it is 28 around (55, 42),
// so x 27..83 and y 14..70 inside 110x72.
TEST (KnobStyles, RingGeometryPerStyle)
{
    KnobTestProcessor processor;
    struct Case
    {
        QXVParameterKnobStyle style;
        juce::Point<float> centre;
        float ringWidth, gap, trackWidth, faceDiameter, trackRadius, modulationRadius;
    };
    const Case cases[] = {
        { MacroSmall, { 52, 53 }, 3, 1, 2, 60, 36, 32.5f },          { MacroLarge, { 79, 78 }, 5, 1, 3, 92, 54.5f, 49.5f },
        { MacroMini, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20, 17.25f },    { Gear, { 55, 42 }, 3, 1, 2, 42, 27, 23.5f },
        { LightSteelMini, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20, 17.25f }, { DarkSteelMini, { 23, 23 }, 2.5f, 0, 1.5f, 32, 20, 17.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.style);
        KnobFixture fixture (&processor, c.style);
        // Only the rotary group class exposes mKnobFace and mModulationRings, so the cast must
        // succeed for every style in this table.
        auto* group = dynamic_cast<QXVRotaryKnobLayerGroup*> (fixture.knob.getLayerGroup());
        ASSERT_NE (group, nullptr);
        auto& rings = *group->mModulationRings;
        EXPECT_EQ (rings.mArcCentre, c.centre);
        EXPECT_FLOAT_EQ (rings.mModulationRingWidth, c.ringWidth);
        EXPECT_FLOAT_EQ (rings.mModulationRingGap, c.gap);
        EXPECT_FLOAT_EQ (rings.mTrackWidth, c.trackWidth);
        EXPECT_FLOAT_EQ (rings.mFaceDiameter, c.faceDiameter);
        EXPECT_FLOAT_EQ (rings.mTrackRadius, c.trackRadius);
        renderComponent (fixture.knob);
        // The modulation radius is compared only after renderComponent, so the expected value is
        // the one the rings hold once the knob has painted.
        EXPECT_FLOAT_EQ (rings.mModulationRadius, c.modulationRadius);
        // The rings surround the face's own centre, and the track stays inside the knob.
        auto* face = dynamic_cast<QXVRotaryKnobFaceBase*> (group->mKnobFace.get());
        ASSERT_NE (face, nullptr);
        // Face and rings must agree on the centre. A mismatch would draw the rings off the face.
        EXPECT_EQ (face->mKnobCentre, c.centre);
        EXPECT_TRUE (fixture.knob.getLocalBounds().toFloat().contains (
            juce::Rectangle<float> (c.centre, c.centre).expanded (c.trackRadius + c.trackWidth / 2.0f)));
    }
}

// Restyling deletes the old group together with its face and rings. The SafePointers go null when
// a component is deleted, which proves the old components are gone.
TEST (KnobStyles, RestylingReplacesTheWholeGroup)
{
    KnobTestProcessor processor;
    KnobFixture fixture (&processor, Gear);
    auto& knob = fixture.knob;
    auto* gearGroup = dynamic_cast<QXVRotaryKnobLayerGroup*> (knob.getLayerGroup());
    ASSERT_NE (gearGroup, nullptr);
    juce::Component::SafePointer<juce::Component> oldGroup (gearGroup), oldFace (gearGroup->mKnobFace.get()),
        oldRings (gearGroup->mModulationRings.get());

    // A slider style switches the knob to a horizontal linear slider with that group's 93x10 size.
    EXPECT_TRUE (knob.setKnobStyle (SliderHorizontalTiny));
    EXPECT_EQ (oldGroup.getComponent(), nullptr);
    EXPECT_EQ (oldFace.getComponent(), nullptr);
    EXPECT_EQ (oldRings.getComponent(), nullptr);
    EXPECT_EQ (groupsOf (knob).size(), 1);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (knob.getLocalBounds(), juce::Rectangle<int> (0, 0, 93, 10));

    // The same style again still builds a fresh group.
    EXPECT_TRUE (knob.setKnobStyle (DarkSteelMini));
    // The pointer is taken after the first DarkSteelMini call, so the second call with the same
    // style must still delete it and attach a new group of 46x46.
    juce::Component::SafePointer<juce::Component> mini (knob.getLayerGroup());
    EXPECT_TRUE (knob.setKnobStyle (DarkSteelMini));
    EXPECT_EQ (mini.getComponent(), nullptr);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (knob.getLocalBounds(), juce::Rectangle<int> (0, 0, 46, 46));
    EXPECT_EQ (groupsOf (knob).size(), 1);
}

// Values that setKnobStyle refuses must return false and leave the group, the size and the slider
// style untouched. Each refusal must also write a line naming the value to the log file. Both
// out-of-range negatives and large values are tried.
TEST (KnobStyles, UnknownStyleKeepsTheCurrentGroupAndIsLogged)
{
    KnobTestProcessor processor;
    KnobFixture fixture (&processor, MacroSmall);
    auto& knob = fixture.knob;
    auto* group = knob.getLayerGroup();
    for (int unknown : { 14, -1, 1000 })
    {
        SCOPED_TRACE (unknown);
        EXPECT_FALSE (knob.setKnobStyle ((QXVParameterKnobStyle) unknown));
        EXPECT_EQ (knob.getLayerGroup(), group);
        EXPECT_EQ (group->getParentComponent(), &knob);
        // 104x90 is MacroSmall's knob size, the one the fixture was built with.
        EXPECT_EQ (knob.getLocalBounds(), juce::Rectangle<int> (0, 0, 104, 90));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_TRUE (QXVLogger::getLogFile().loadFileAsString().contains ("knob style " + juce::String (unknown) + " refused"));
    }
    // The knob still paints.
    EXPECT_GT (countDifferingPixels (renderComponent (knob), juce::Image (juce::Image::ARGB, 104, 90, true), 8), 1000);

    // A knob that never had a style stays without a group.
    QXVParameterKnob bare (&processor);
    // A knob made without the fixture has no group. A refused style must not create one, so
    // getLayerGroup stays null.
    EXPECT_FALSE (bare.setKnobStyle ((QXVParameterKnobStyle) 14));
    EXPECT_EQ (bare.getLayerGroup(), nullptr);
}
