/*
 * Fills the two one-cycle wavetables during static initialisation by sampling each shape at
 * TABLE_SIZE evenly spaced phases over one period.
 */
#include "QXVOscLookupTables.h"

#include <cmath>

namespace
{
template <typename Shape>
std::array<float, QXVOscLookupTables::TABLE_SIZE> makeTable (Shape shape)
{
    std::array<float, QXVOscLookupTables::TABLE_SIZE> table {};
    // Entry i holds the shape at 2 pi i / 2048, so the last entry stops one step short of a full
    // cycle and phase 0 is not stored twice.
    for (int i = 0; i < QXVOscLookupTables::TABLE_SIZE; ++i)
        table[(size_t) i] = (float) shape (2.0 * 3.14159265358979323846 * i / QXVOscLookupTables::TABLE_SIZE);
    return table;
}
} // namespace

const std::array<float, QXVOscLookupTables::TABLE_SIZE> QXVOscLookupTables::sine_table = makeTable ([] (double x) { return std::sin (x); });

const std::array<float, QXVOscLookupTables::TABLE_SIZE> QXVOscLookupTables::even_osc_table =
    makeTable ([] (double x) { return std::sin (x + std::sin (x)); });
