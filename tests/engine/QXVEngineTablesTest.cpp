/*
 * Checks fixed lookup tables and the format extension lists. The LFO's 2048-entry table must hold
 * 0.5 + 0.5·sin, computed in single precision. The LFO's _sine read must wrap in both one-shot and
 * free-running modes. The oscillator sine and self-modulated tables are compared with
 * double-precision formulas and a harmonic measurement. Each scrambled audio format must accept
 * only its own extensions.
 */
#include "SignalAnalysis.h"

#include <engine/QXVCorvexaMP3Format.h>
#include <engine/QXVCorvexaWavFormat.h>
#include <engine/dsp/QXVMorphingLFO.h>
#include <engine/dsp/QXVOscLookupTables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const auto& T = QXVMorphingLFO::mSineTable;

TEST (QXVEngineTables, LfoSineTableHoldsTheSinglePrecisionUnipolarSine)
{
    ASSERT_EQ (T.size(), 2048u);
    // Entry i is 0.5 + 0.5·sin(2πi/2048): entry 0 gives 0.5, entry 512 (a quarter cycle) gives 1,
    // and entry 1536 gives 0.
    EXPECT_EQ (T[0], 0.5f);
    EXPECT_EQ (T[512], 1.0f);
    EXPECT_EQ (T[1536], 0.0f);
    // sin of pi rounded to single precision is just below zero.
    EXPECT_EQ (T[1024], 0.49999997f);
    // The last entry is one step short of a full cycle, so it sits just below 0.5.
    EXPECT_FLOAT_EQ (T[2047], 0.4984661f);
    // Entries 256 and 768 lie symmetrically around the peak at 512, and both hold 0.5 +
    // 0.5·sin(π/4).
    EXPECT_EQ (T[256], T[768]);
    EXPECT_FLOAT_EQ (T[256], 0.85355341f);

    for (size_t i = 0; i < T.size(); ++i)
    {
        ASSERT_GE (T[i], 0.0f) << i;
        ASSERT_LE (T[i], 1.0f) << i;
        ASSERT_NEAR (T[i], 0.5 + 0.5 * std::sin (2.0 * orbitone::test::PI * (double) i / 2048.0), 1.0e-6) << i;
    }
}

TEST (QXVEngineTables, LfoSineReadsWrapAtTheEndOfTheTable)
{
    QXVMorphingLFO lfo;
    lfo.mMode = QXVMorphingLFO::ONE_SHOT;
    // Even in one-shot mode a phase of 1.0 reads entry 0, never an index past the end.
    EXPECT_EQ (lfo._sine (1.0f, 0.0f), T[0]);
    EXPECT_EQ (lfo._sine (0.25f, 0.0f), 1.0f);

    // Between entry 2047 and the end the read interpolates towards entry 0, never past the table.
    const auto justBelowOne = 1.0f - 1.0f / 4096.0f;
    EXPECT_FLOAT_EQ (lfo._sine (justBelowOne, 0.0f), 0.5f * (T[2047] + T[0]));

    lfo.mMode = QXVMorphingLFO::FREE_RUNNING;
    EXPECT_EQ (lfo._sine (1.0f, 0.0f), T[0]);
    // In free-running mode 3.25 and −0.75 both wrap to 0.25, the peak.
    EXPECT_EQ (lfo._sine (3.25f, 0.0f), 1.0f);
    EXPECT_EQ (lfo._sine (-0.75f, 0.0f), 1.0f);
}

TEST (QXVEngineTables, OscillatorTablesHoldOneCycleOfTheirWaveforms)
{
    const auto& sine = QXVOscLookupTables::sine_table;
    const auto& even = QXVOscLookupTables::even_osc_table;
    for (int i = 0; i < 2048; i += 7)
    {
        const auto x = 2.0 * orbitone::test::PI * i / 2048.0;
        ASSERT_NEAR (sine[(size_t) i], std::sin (x), 1.0e-7) << i;
        // The even table is sin(x + sin x), a sine that modulates its own phase.
        ASSERT_NEAR (even[(size_t) i], std::sin (x + std::sin (x)), 1.0e-7) << i;
    }

    // The self-modulated cycle carries a strong second harmonic; the sine has none.
    std::vector<float> sineCycles, evenCycles;
    // Eight cycles at a rate of 2048 make 8 s of a 1 Hz tone, so the second harmonic at 2 Hz falls
    // exactly on a bin.
    for (int rep = 0; rep < 8; ++rep)
    {
        sineCycles.insert (sineCycles.end(), sine.begin(), sine.end());
        evenCycles.insert (evenCycles.end(), even.begin(), even.end());
    }
    const double rate = 2048.0; // one cycle per second
    EXPECT_GT (orbitone::test::toneLevelDb (evenCycles, 2.0, rate), -12.0);
    EXPECT_LT (orbitone::test::toneLevelDb (sineCycles, 2.0, rate), -120.0);
}

TEST (QXVEngineTables, ScrambledFormatExtensionLists)
{
    // Each format lists its extensions with the leading dot, and canHandleFile is then checked
    // against them.
    EXPECT_EQ (kCorvexaWavFileExtensions, juce::StringArray ({ ".cx_wav", ".cx_table" }));
    EXPECT_EQ (kCorvexaMp3FileExtensions, juce::StringArray ({ ".cx_mp3" }));

    QXVCorvexaWavFormat wav;
    QXVCorvexaMP3Format mp3;
    EXPECT_TRUE (wav.canHandleFile (juce::File ("/tmp/loop.cx_wav")));
    EXPECT_TRUE (wav.canHandleFile (juce::File ("/tmp/loop.cx_table")));
    EXPECT_FALSE (wav.canHandleFile (juce::File ("/tmp/loop.cx_mp3")));
    EXPECT_TRUE (mp3.canHandleFile (juce::File ("/tmp/loop.cx_mp3")));
    EXPECT_FALSE (mp3.canHandleFile (juce::File ("/tmp/loop.cx_wav")));
}
} // namespace
