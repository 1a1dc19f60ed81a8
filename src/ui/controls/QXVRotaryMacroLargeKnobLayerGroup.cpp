/*
 * Gives the large macro group its container, knob and modulation-control rectangles.
 */
#include "QXVRotaryMacroLargeKnobLayerGroup.h"

QXVRotaryMacroLargeKnobLayerGroup::QXVRotaryMacroLargeKnobLayerGroup()
    : QXVRotaryKnobLayerGroup ({ { 0, 0, 218, 152 }, { 30, 0, 158, 134 }, { 24, 24, 24, 24 }, { 24, 52, 24, 24 }, 0.8f })
{
}
