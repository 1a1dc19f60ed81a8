/*
 * Sets the gear layout, a 110 x 72 knob box at the top of 110 x 89.
 */
#include "QXVRotaryGearKnobLayerGroup.h"

QXVRotaryGearKnobLayerGroup::QXVRotaryGearKnobLayerGroup()
    : QXVRotaryKnobLayerGroup ({ { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 }, 0.8f })
{
}
