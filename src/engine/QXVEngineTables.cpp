#include "QXVEngineTables.h"

#include "dsp/QXVMorphingLFO.h"

#include <cmath>

namespace QXVEngineTables
{
std::array<float, LFO_SINE_TABLE_SIZE> makeLFOSineTable()
{
    std::array<float, LFO_SINE_TABLE_SIZE> table {};
    for (int i = 0; i < LFO_SINE_TABLE_SIZE; ++i)
    {
        // Every step in single precision and kept apart (volatile) so no fused multiply-add changes
        // the last bit: the table's exact values are part of the LFO's sound.
        volatile float x = (float) i * (1.0f / (float) LFO_SINE_TABLE_SIZE);
        x = x * 6.2831855f;
        volatile float half = std::sin ((float) x) * 0.5f;
        table[(size_t) i] = half + 0.5f;
    }
    return table;
}
} // namespace QXVEngineTables

const std::array<float, QXVEngineTables::LFO_SINE_TABLE_SIZE> QXVMorphingLFO::mSineTable = QXVEngineTables::makeLFOSineTable();
