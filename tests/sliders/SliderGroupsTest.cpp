/*
 * Tests the eight slider styles, 6 to 13, as knob containers bound to a parameter. A table checks
 * each style's layer group against the container, knob, modulation controls and label: bounds,
 * font, justification, drag type and buffering. The snapshot test renders every style at three
 * proportions into one sheet, then probes the pixels of styles 12 and 13. It also checks the child
 * order of the track, modulation lines and thumb, and which containers keep a cached image.
 * groupOf reaches the layer group, setProportion moves parameter and knob together, and countNear
 * counts matching pixels in a rectangle.
 */
#include "SlidersTestProcessor.h"
#include "support/AudioThreadRunner.h"
#include "support/GestureRecorder.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"

#include "ui/controls/QXVKnobContainerInterface.h"
#include "ui/controls/QXVKnobContainer.h"
#include "ui/controls/QXVSliderHorizontalMeterLargeTrack.h"
#include "ui/controls/QXVSliderLayerGroupBase.h"
#include "ui/controls/QXVSliderMeter.h"
#include "ui/controls/QXVSliderModulationLines.h"
#include "ui/controls/QXVThreeStateButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace orbitone::test;
using namespace QXVInterfaceDefines::Colors;

namespace
{
// Parameter indices: the output gain feeds the meter styles 10 and 11, and dry/wet feeds the rest.
constexpr int outputGain = 1, dryWet = 2;

// A knob container of a slider style bound to a parameter, as the effect view builds it.
std::unique_ptr<QXVKnobContainer> makeContainer (QXVProcessorInterface* processor, int style, int parameterIndex)
{
    auto container = std::make_unique<QXVKnobContainer> (processor);
    container->setKnobStyle ((QXVParameterKnobStyle) style);
    container->connectToParameter (parameterIndex);
    return container;
}

QXVSliderLayerGroupBase& groupOf (QXVParameterKnob& knob)
{
    // Only valid for knobs whose layer group is a QXVSliderLayerGroupBase, which holds for the
    // slider styles used here.
    return *dynamic_cast<QXVSliderLayerGroupBase*> (knob.getLayerGroup());
}

// Sets the parameter (and so the knob) to a proportion of its range.
void setProportion (QXVParameterKnob& knob, float p)
{
    // The parameter takes the proportion directly, while the knob maps it into its own range
    // without notification, so nothing is sent back.
    knob.mParameter->setValue (p);
    knob.setValue (knob.proportionOfLengthToValue (p), juce::dontSendNotification);
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    // Clipping the area to the image lets a probe rectangle reach past the edge and count nothing
    // there.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += colourDistance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return count;
}
} // namespace

TEST (SliderGroups, GeometryOfTheEightSliders)
{
    struct Case
    {
        int style;
        int dragType;
        juce::Rectangle<int> container, knob, modSlider, modDropdown, label;
        float labelPointHeight;
        int justification;
        bool buffered;
    };
    // A drag type doubles as the knob's slider style, so one table column checks both.
    constexpr int H = juce::Slider::LinearHorizontal, V = juce::Slider::LinearVertical;
    // The justification column holds JUCE flag sums: 20 is horizontally centred plus bottom, 36
    // fully centred, 33 left plus vertically centred. The labels of styles 10 and 11 lie at y 224,
    // below their containers.
    const Case cases[] = {
        { 6, H, { 0, 0, 115, 46 }, { 0, 4, 115, 20 }, { 4, 24, 15, 15 }, { 96, 24, 15, 15 }, { 17, 20, 80, 14 }, 10.0f, 20, true },
        { 7, V, { 0, 0, 34, 92 }, { 0, 6, 34, 72 }, { 1, 8, 12, 12 }, { 1, 20, 12, 12 }, { 2, 72, 30, 16 }, 10.0f, 20, true },
        { 8, V, { 0, 0, 40, 64 }, { 0, 0, 40, 44 }, { 1, 1, 12, 12 }, { 1, 13, 12, 12 }, { 0, 44, 40, 16 }, 10.0f, 20, true },
        { 9, H, { 0, 0, 189, 48 }, { 0, 4, 189, 26 }, { 6, 31, 15, 15 }, { 24, 31, 15, 15 }, { 47, 31, 94, 14 }, 10.0f, 20, true },
        { 10, H, { 0, 0, 180, 30 }, { 19, 0, 156, 30 }, { 1, 1, 15, 15 }, { 1, 16, 15, 15 }, { 0, 224, 180, 14 }, 10.0f, 20, false },
        { 11, V, { 0, 0, 40, 176 }, { 5, 0, 30, 156 }, { 0, 161, 15, 15 }, { 21, 160, 17, 17 }, { 0, 224, 40, 14 }, 10.0f, 20, false },
        { 12, H, { 0, 0, 130, 22 }, { 37, 0, 93, 10 }, { 16, 4, 15, 15 }, { 0, 4, 15, 15 }, { 38, 10, 91, 14 }, 8.0f, 36, true },
        // The dry/wet container puts its label, "Wet", right of the slider.
        { 13, H, { 0, 0, 317, 20 }, { 38, 0, 239, 20 }, { 17, 3, 15, 15 }, { 0, 3, 15, 15 }, { 258, 2, 35, 14 }, 10.0f, 33, true },
    };
    // One processor serves every case, and each container binds dry/wet.
    SlidersTestProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        auto container = makeContainer (&processor, c.style, dryWet);
        auto& knob = container->mKnob;
        auto& group = groupOf (knob);
        EXPECT_EQ (group.getDragType(), c.dragType);
        EXPECT_EQ (knob.getSliderStyle(), (juce::Slider::SliderStyle) c.dragType);
        EXPECT_EQ (group.getKnobContainerSize(), c.container);
        EXPECT_EQ (container->getLocalBounds(), c.container);
        EXPECT_EQ (group.getParameterKnobBounds(), c.knob);
        EXPECT_EQ (knob.getBounds(), c.knob);
        EXPECT_EQ (group.getBounds(), knob.getLocalBounds());
        EXPECT_EQ (container->mModulationSlider->getBounds(), c.modSlider);
        EXPECT_EQ (container->mModulationDropdown->getBounds(), c.modDropdown);
        EXPECT_EQ (container->mNameLabel->getBounds(), c.label);
        EXPECT_NEAR (container->mNameLabel->getFont().getHeightInPoints(), c.labelPointHeight, 0.01f);
        EXPECT_EQ (container->mNameLabel->getJustificationType().getFlags(), c.justification);
        EXPECT_EQ (group.shouldBufferToImage(), c.buffered);
        EXPECT_TRUE (group.hasLabel());
        EXPECT_TRUE (group.hasFixedSize());
        // The track, thumb and modulation lines must each cover the whole group and take no
        // clicks, either themselves or through their children.
        for (juce::Component* layer : { (juce::Component*) group.mTrack.get(), (juce::Component*) group.mThumb.get(),
                                        (juce::Component*) group.mModulationLines.get() })
        {
            EXPECT_EQ (layer->getBounds(), group.getLocalBounds());
            bool self = true, children = true;
            layer->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << "every click reaches the knob under the layers";
        }
    }
}

TEST (SliderGroups, SnapshotSheetAndProbes)
{
    SlidersTestProcessor processor;
    const float proportions[] = { 0.0f, 0.5f, 1.0f };
    // One row per style, as tall as its container; the three proportions side by side.
    constexpr int column = 330, gap = 10, scale = 2;
    std::map<std::pair<int, int>, juce::Image> images;
    std::vector<int> rowTops;
    int height = gap;
    for (int style = 6; style <= 13; ++style)
    {
        // The meter styles 10 and 11 bind the output gain; every other style binds dry/wet.
        auto container = makeContainer (&processor, style, style == 10 || style == 11 ? outputGain : dryWet);
        TestWindow window (*container, 400, 200, MONO_600);
        for (int i = 0; i < 3; ++i)
        {
            setProportion (container->mKnob, proportions[i]);
            // Repaints every layer after the value change, so the buffered layers are not rendered
            // with an old image.
            groupOf (container->mKnob).repaintAllLayers();
            images[{ style, i }] = renderComponent (*container);
        }
        rowTops.push_back (height);
        // Rows differ in height, since each is as tall as its container plus the gap.
        height += container->getHeight() + gap;
    }
    juce::Image sheet (juce::Image::ARGB, column * 3 * scale, height * scale, true);
    {
        juce::Graphics sheetGraphics (sheet);
        sheetGraphics.fillAll (MONO_600);
        for (const auto& [key, image] : images)
            sheetGraphics.drawImageAt (image.rescaled (image.getWidth() * scale, image.getHeight() * scale),
                                       (key.second * column + gap) * scale, rowTops[(size_t) (key.first - 6)] * scale);
    }
    writeSnapshot (sheet, "knobs-linear");

    {
        SCOPED_TRACE ("style 13: Dry left of the track, Wet right of it, the light thumb on the track's start");
        const auto& atStart = images[{ 13, 0 }];
        // Probes for the Dry text between the dropdown column and the track, and for Wet in the
        // label; the strip right of the label must have none.
        EXPECT_GT (countNear (atStart, { 38, 0, 24, 20 }, MONO_100, 60), 6) << "Dry between the dropdown's column and the track";
        EXPECT_GT (countNear (atStart, { 258, 2, 35, 14 }, MONO_100, 60), 6) << "Wet in the label";
        EXPECT_EQ (countNear (atStart, { 293, 0, 24, 20 }, MONO_100, 60), 0);
        // At p = 0 columns 62 to 65 are near black while 61 and 66 differ, so the thumb is four
        // pixels wide.
        for (int x = 62; x < 66; ++x)
            EXPECT_TRUE (pixelNear (atStart, x, 10, MONO_000, 8)) << x;
        EXPECT_TRUE (pixelDiffers (atStart, 61, 10, MONO_000, 30));
        EXPECT_TRUE (pixelDiffers (atStart, 66, 10, MONO_000, 30));
        // At p = 1 the probe at 38 + 212 = 250 falls inside the thumb centred on x 251.
        EXPECT_TRUE (pixelNear (images[{ 13, 2 }], 38 + 212, 10, MONO_000, 8)) << "at the end the thumb is centred on x 251";
    }
    {
        SCOPED_TRACE ("style 12: only the right half of the thumb shows at p = 0; the name under the track");
        const auto& atStart = images[{ 12, 0 }];
        const auto& middle = images[{ 12, 1 }];
        // The thumb's light centre line (x - 1 to x + 1) is clipped to its right half: the slider's
        // first column, 37 in the container.
        EXPECT_TRUE (pixelNear (atStart, 37, 7, MONO_300, 40));
        EXPECT_TRUE (pixelDiffers (atStart, 38, 7, MONO_300, 20));
        // In the middle both halves show: the line covers 45.5 to 47.5 of the slider.
        EXPECT_TRUE (pixelNear (middle, 37 + 46, 7, MONO_300, 20));
        EXPECT_TRUE (pixelNear (middle, 37 + 48, 7, MONO_400, 30)) << "the dark flank right of the line";
        // Light text pixels below the track, inside the label's rectangle, show the 8-pt name.
        EXPECT_GT (countNear (atStart, { 38, 10, 91, 12 }, MONO_100, 80), 4) << "the 8-pt name in (38, 10, 91, 14)";
    }
    {
        SCOPED_TRACE ("styles 10 and 11: the modulation lines lie under the track, never cached");
        // Style 12 is checked alongside as the contrast and binds dry/wet.
        for (int style : { 10, 11, 12 })
        {
            SCOPED_TRACE (style);
            auto container = makeContainer (&processor, style, style == 12 ? dryWet : outputGain);
            TestWindow window (*container, 400, 200, MONO_600);
            auto& group = groupOf (container->mKnob);
            const int track = group.getIndexOfChildComponent (group.mTrack.get());
            const int lines = group.getIndexOfChildComponent (group.mModulationLines.get());
            const int thumb = group.getIndexOfChildComponent (group.mThumb.get());
            EXPECT_LT (track, thumb);
            // In style 12 one lines layer sits between the track and the thumb; in styles 10 and
            // 11 both lines layers sit below the track.
            if (style == 12)
            {
                EXPECT_LT (track, lines);
                EXPECT_LT (lines, thumb);
                EXPECT_EQ (group.mModulationLines2, nullptr);
            }
            else
            {
                EXPECT_LT (lines, track);
                EXPECT_LT (group.getIndexOfChildComponent (group.mModulationLines2.get()), track);
            }
            // Still frames: the container settles; only the plain sliders keep an image.
            container->onVBlankCallback();
            container->onVBlankCallback();
            EXPECT_EQ (container->getCachedComponentImage() != nullptr, style == 12);
        }
    }
}
