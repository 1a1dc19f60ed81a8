#pragma once

#include "QXVParamInfo.h"

// The 19 host parameters of the effect. The index of a definition is its host parameter index,
// its slot in the parameter manager and its slot in the effect node's parameter table.
namespace QXVParameters
{
constexpr int NUM_PARAMETERS = 19;

// A fresh record for index 0..18; any other index gives a default-constructed record.
QXVParamInfo getParameterInfo (int index);

// The record of parameter 8, the shift frequency with its four mappings.
QXVParamInfo getQXVOrbitoneNode_Main_FrequencyInfo();
} // namespace QXVParameters
