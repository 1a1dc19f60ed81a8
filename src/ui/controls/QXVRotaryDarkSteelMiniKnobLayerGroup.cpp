/*
 * Sets the dark steel mini layout, its knob box at 21, 7 inside 88 x 66.
 */
#include "QXVRotaryDarkSteelMiniKnobLayerGroup.h"

QXVRotaryDarkSteelMiniKnobLayerGroup::QXVRotaryDarkSteelMiniKnobLayerGroup()
    : QXVRotaryKnobLayerGroup ({ { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f })
{
}
