/*
 * Builds the layer group for each linear-slider style. The switch picks the group, track and thumb
 * types together with hard-coded strip rectangles and modulation-line settings, and one of two
 * templates assembles them. makeBarSlider stacks the track, one lines layer and the thumb.
 * makeMeterSlider stacks two lines layers under the track and thumb, and copies the channel
 * rectangles into both the track and its meter. Each layer gets its bounds before it is added as a
 * child, and the group then owns it through its unique_ptr members; a style outside the switch
 * yields null.
 */
#include "QXVSliderStyleFactory.h"

#include "QXVSliderHorizontalDryWetLayerGroup.h"
#include "QXVSliderHorizontalDryWetThumb.h"
#include "QXVSliderHorizontalDryWetTrack.h"
#include "QXVSliderHorizontalLargeLayerGroup.h"
#include "QXVSliderHorizontalLargeThumb.h"
#include "QXVSliderHorizontalLargeTrack.h"
#include "QXVSliderHorizontalMeterLargeLayerGroup.h"
#include "QXVSliderHorizontalMeterLargeThumb.h"
#include "QXVSliderHorizontalMeterLargeTrack.h"
#include "QXVSliderHorizontalSmallLayerGroup.h"
#include "QXVSliderHorizontalSmallThumb.h"
#include "QXVSliderHorizontalSmallTrack.h"
#include "QXVSliderHorizontalTinyLayerGroup.h"
#include "QXVSliderHorizontalTinyThumb.h"
#include "QXVSliderHorizontalTinyTrack.h"
#include "QXVSliderVerticalMeterLargeLayerGroup.h"
#include "QXVSliderVerticalMeterLargeThumb.h"
#include "QXVSliderVerticalMeterLargeTrack.h"
#include "QXVSliderVerticalMiniLayerGroup.h"
#include "QXVSliderVerticalMiniThumb.h"
#include "QXVSliderVerticalMiniTrack.h"
#include "QXVSliderVerticalSmallLayerGroup.h"
#include "QXVSliderVerticalSmallThumb.h"
#include "QXVSliderVerticalSmallTrack.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

namespace QXVSliderStyleFactory
{
namespace
{
using namespace QXVInterfaceDefines::Colors;
using Rect = juce::Rectangle<float>;

// The settings of one modulation-lines layer.
struct LinesSettings
{
    // The switch fills these by aggregate initialisation in declaration order: thickness,
    // barCorner, trackCorner, then the four flags, then valueFill. Reordering the fields would
    // silently change every style.
    float thickness, barCorner, trackCorner;
    bool clipToRectangle, vertical, centred, roundedFill;
    juce::Colour valueFill;
};

// Copies each setting onto a new lines layer and takes the strip separately, so one LinesSettings
// can serve two layers with different strips, as makeMeterSlider needs.
std::unique_ptr<QXVSliderModulationLines> makeLines (QXVParameterKnob* knob, Rect strip, const LinesSettings& s)
{
    auto lines = std::make_unique<QXVSliderModulationLines> (knob);
    lines->mTrackBounds = strip;
    lines->mBarThickness = s.thickness;
    lines->mBarCornerRadius = s.barCorner;
    lines->mTrackCornerRadius = s.trackCorner;
    lines->mClipToRectangle = s.clipToRectangle;
    lines->mIsVertical = s.vertical;
    lines->mCentreBars = s.centred;
    lines->mRoundedValueFill = s.roundedFill;
    lines->mValueFillColour = s.valueFill;
    return lines;
}

// Track, modulation lines, thumb: the thumb on top.
template <typename Group, typename Track, typename Thumb>
std::unique_ptr<QXVKnobLayerGroupBase> makeBarSlider (QXVParameterKnob* knob, Rect strip, const LinesSettings& lines)
{
    // The track and thumb read the knob's value themselves, so the strip is all the placement they
    // need.
    auto group = std::make_unique<Group>();
    auto track = std::make_unique<Track> (knob);
    auto thumb = std::make_unique<Thumb> (knob);
    track->mTrackBounds = strip;
    thumb->mTrackBounds = strip;
    group->mModulationLines = makeLines (knob, strip, lines);

    // Children added later paint on top, so this order is what puts the track at the bottom and
    // the thumb over the lines.
    group->addAndMakeVisible (*track);
    group->addAndMakeVisible (*group->mModulationLines);
    group->addAndMakeVisible (*thumb);
    // Moving the unique_ptrs does not move the objects, so the children just added stay valid
    // while the group takes ownership.
    group->mTrack = std::move (track);
    group->mThumb = std::move (thumb);
    return group;
}

// Both modulation-lines layers, the track (its meter inside), the thumb.
template <typename Group, typename Track, typename Thumb>
std::unique_ptr<QXVKnobLayerGroupBase> makeMeterSlider (QXVParameterKnob* knob, Rect trackStrip, Rect thumbStrip, Rect lines1, Rect lines2,
                                                        Rect leftChannel, Rect rightChannel, const LinesSettings& lines)
{
    auto group = std::make_unique<Group>();
    auto track = std::make_unique<Track> (knob);
    auto thumb = std::make_unique<Thumb> (knob);
    // The thumb has its own strip. In the horizontal meter style, for example, the track is { 2,
    // 9, 152, 12 } and the thumb strip { 2, 2, 152, 26 } spans the full height, including both
    // lines strips at y 4 and y 23.
    track->mTrackBounds = trackStrip;
    track->mLeftChannelBounds = leftChannel;
    track->mRightChannelBounds = rightChannel;
    // The same channel rectangles go to the track, which fills them, and to the meter drawn over
    // them.
    track->mMeter.mLeftChannelBounds = leftChannel;
    track->mMeter.mRightChannelBounds = rightChannel;
    thumb->mTrackBounds = thumbStrip;
    group->mModulationLines = makeLines (knob, lines1, lines);
    group->mModulationLines2 = makeLines (knob, lines2, lines);

    // Unlike makeBarSlider, both lines layers sit below the track, so wherever they overlap the
    // track paints over them.
    group->addAndMakeVisible (*group->mModulationLines);
    group->addAndMakeVisible (*group->mModulationLines2);
    group->addAndMakeVisible (*track);
    group->addAndMakeVisible (*thumb);
    group->mTrack = std::move (track);
    group->mThumb = std::move (thumb);
    return group;
}
} // namespace

std::unique_ptr<QXVKnobLayerGroupBase> createSliderLayerGroup (QXVParameterKnobStyle style, QXVParameterKnob* knob)
{
    // A fully transparent value fill, used by the meter styles.
    const auto clear = MONO_800.withAlpha (0.0f);
    switch ((int) style)
    {
        // Rects read x, y, width, height: this strip spans x 9 to 106 and y 4 to 13. In every case
        // here the bar corner is half the bar thickness, for example 3.75 and 1.875, which fully
        // rounds the bar ends.
        case SliderHorizontalSmall:
            return makeBarSlider<QXVSliderHorizontalSmallLayerGroup, QXVSliderHorizontalSmallTrack, QXVSliderHorizontalSmallThumb> (
                knob, { 9, 4, 97, 9 }, { 3.75f, 1.875f, 4.0f, false, false, true, true, MONO_900 });
        // The vertical styles set both clipToRectangle and vertical.
        case SliderVerticalSmall:
            return makeBarSlider<QXVSliderVerticalSmallLayerGroup, QXVSliderVerticalSmallTrack, QXVSliderVerticalSmallThumb> (
                knob, { 15, 0, 4, 70 }, { 2.0f, 1.0f, 2.0f, true, true, true, true, MONO_300 });
        case SliderVerticalMini:
            return makeBarSlider<QXVSliderVerticalMiniLayerGroup, QXVSliderVerticalMiniTrack, QXVSliderVerticalMiniThumb> (
                knob, { 16, 8, 8, 36 }, { 2.0f, 1.0f, 2.0f, true, true, true, true, MONO_300 });
        case SliderHorizontalLarge:
            return makeBarSlider<QXVSliderHorizontalLargeLayerGroup, QXVSliderHorizontalLargeTrack, QXVSliderHorizontalLargeThumb> (
                knob, { 6, 5, 177, 15 }, { 4.0f, 2.0f, 4.0f, false, false, true, true, MONO_900 });
        case SliderHorizontalMeterLarge:
            return makeMeterSlider<QXVSliderHorizontalMeterLargeLayerGroup, QXVSliderHorizontalMeterLargeTrack,
                                   QXVSliderHorizontalMeterLargeThumb> (knob, { 2, 9, 152, 12 }, { 2, 2, 152, 26 }, { 2, 4, 152, 3 },
                                                                        { 2, 23, 152, 3 }, { 2, 9, 152, 5 }, { 2, 16, 152, 5 },
                                                                        { 3.0f, 1.5f, 1.5f, false, false, true, true, clear });
        // The horizontal meter layout transposed, with x and y swapped.
        case SliderVerticalMeterLarge:
            return makeMeterSlider<QXVSliderVerticalMeterLargeLayerGroup, QXVSliderVerticalMeterLargeTrack,
                                   QXVSliderVerticalMeterLargeThumb> (knob, { 9, 2, 12, 152 }, { 2, 2, 26, 152 }, { 0, 2, 3, 152 },
                                                                      { 18, 2, 3, 152 }, { 9, 2, 5, 152 }, { 16, 2, 5, 152 },
                                                                      { 2.0f, 1.0f, 1.0f, true, true, true, true, clear });
        // Only these two styles leave the bars uncentred.
        case SliderHorizontalTiny:
            return makeBarSlider<QXVSliderHorizontalTinyLayerGroup, QXVSliderHorizontalTinyTrack, QXVSliderHorizontalTinyThumb> (
                knob, { 0, 5, 93, 5 }, { 3.0f, 1.5f, 2.5f, true, false, false, true, MONO_300 });
        case SliderHorizontalDryWet:
            return makeBarSlider<QXVSliderHorizontalDryWetLayerGroup, QXVSliderHorizontalDryWetTrack, QXVSliderHorizontalDryWetThumb> (
                knob, { 26, 7, 187, 5 }, { 3.0f, 1.5f, 3.0f, true, false, false, true, MONO_300 });
        // Any style not listed here, slider or not, gets no group.
        default: return nullptr;
    }
}
} // namespace QXVSliderStyleFactory
