#pragma once

#include "QXVKnobLayerGroupBase.h"
#include "QXVParameterKnobStyle.h"

#include <memory>

class QXVParameterKnob;

// Builds the layer group of a knob style with its layers, stacked bottom first, and writes the
// style's layer settings. Message thread.
namespace QXVKnobStyleFactory
{
// Null for a value outside the styles.
std::unique_ptr<QXVKnobLayerGroupBase> createLayerGroup (QXVParameterKnobStyle style, QXVParameterKnob* knob);
} // namespace QXVKnobStyleFactory
