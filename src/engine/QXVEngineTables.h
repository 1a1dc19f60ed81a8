#pragma once

#include <array>

// Constant data of the effect engine built once at load time and shared by every instance.
namespace QXVEngineTables
{
constexpr int LFO_SINE_TABLE_SIZE = 2048;

// One unipolar sine cycle: entry i = 0.5 sin(2 pi i / 2048) + 0.5, computed in single precision.
// It fills QXVMorphingLFO::mSineTable.
std::array<float, LFO_SINE_TABLE_SIZE> makeLFOSineTable();
} // namespace QXVEngineTables
