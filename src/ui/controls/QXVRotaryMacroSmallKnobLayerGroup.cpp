/*
 * Gives the medium macro group its container, knob and modulation-control rectangles.
 */
#include "QXVRotaryMacroSmallKnobLayerGroup.h"

QXVRotaryMacroSmallKnobLayerGroup::QXVRotaryMacroSmallKnobLayerGroup()
    : QXVRotaryKnobLayerGroup ({ { 0, 0, 144, 108 }, { 20, 0, 104, 90 }, { 14, 22, 15, 15 }, { 14, 38, 15, 15 }, 0.8f })
{
}
