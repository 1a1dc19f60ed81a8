#pragma once

#include <array>

// One-cycle wavetables of the table oscillators, built once at load time and read-only afterwards.
struct QXVOscLookupTables
{
    static constexpr int TABLE_SIZE = 2048;
    static constexpr int TABLE_MASK = TABLE_SIZE - 1;

    // sin(2 pi i / 2048)
    static const std::array<float, TABLE_SIZE> sine_table;
    // sin(x + sin x), x = 2 pi i / 2048: a sine phase-modulated by itself, rich in even harmonics.
    static const std::array<float, TABLE_SIZE> even_osc_table;
};
