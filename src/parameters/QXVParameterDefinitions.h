#pragma once

#include "QXVParamInfo.h"

namespace QXVParameters
{
constexpr int NUM_PARAMETERS = 19;
QXVParamInfo getParameterInfo (int index);
} // namespace QXVParameters
