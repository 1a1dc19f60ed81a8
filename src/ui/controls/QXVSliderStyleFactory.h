#pragma once

#include "QXVKnobLayerGroupBase.h"
#include "QXVParameterKnobStyle.h"

#include <memory>

class QXVParameterKnob;

// The slider rows of the knob style factory: builds the layer group of a linear-slider style (6 to 13) with
// its track, thumb and modulation-lines layers, stacked bottom first, and writes each layer's settings. Null
// for any other style.
namespace QXVSliderStyleFactory
{
std::unique_ptr<QXVKnobLayerGroupBase> createSliderLayerGroup (QXVParameterKnobStyle style, QXVParameterKnob* knob);
} // namespace QXVSliderStyleFactory
