#include "QXVRotaryMacroMiniKnobLayerGroup.h"

// Gives the mini macro group its rectangles and a 0.85 label width.
QXVRotaryMacroMiniKnobLayerGroup::QXVRotaryMacroMiniKnobLayerGroup()
    : QXVRotaryKnobLayerGroup ({ { 0, 0, 80, 85 }, { 17, 26, 46, 46 }, { 9, 15, 15, 15 }, { 56, 15, 15, 15 }, 0.85f })
{
}
