// What a VST2 host sees of the 19 parameters: names, labels, display texts, and typed text
// applied through effString2Parameter.

#include "support/HostRunner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
using orbitone::test::HostRun;

// Builds a report key from a prefix, an index and a field, for example key ("param", 3, "display")
// gives "param.3.display", the form every lookup below uses.
std::string key (const char* prefix, int index, const char* field)
{
    return std::string (prefix) + "." + std::to_string (index) + "." + field;
}

TEST (ParametersHost, NamesLabelsAndDefaultTexts)
{
    // With no options, the host run reports each parameter at its default, so the table below
    // holds defaults only.
    const HostRun run = orbitone::test::runHostOnPlugin ("param");
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    // The count is checked before the loop, which reads exactly 19 table entries by index.
    ASSERT_EQ (run.getInt ("param.count"), 19);

    struct Expected
    {
        const char* name;
        const char* display;
    };
    // Entry i belongs to parameter i, so the order must follow the parameter indices.
    const Expected expected[] {
        { "Input", "0.0 dB" },       { "Output", "0.0 dB" },        { "Dry Wet", "50%" },
        { "Mod Depth", "0%" },       { "Rate", "2 Bar" },            { "Shape", "Sine" },
        { "Randomize", "0%" },       { "Offset", "0\xc2\xb0" },      { "Frequency", "0.00 Hz" },
        { "Spread", "0%" },          { "Stereo", "0%" },             { "FM Amount", "0%" },
        { "FM Ratio", "1" },         { "FM Lowpass", "10.0 kHz" },   { "Depth", "50%" },
        { "Feedback", "0%" },        { "Feedback Time", "0.00 ms" }, { "Feedback Frequency", "1.00 kHz" },
        { "Feedback Band Width", "100%" },
    };

    for (int i = 0; i < 19; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (run.get (key ("param", i, "name")), expected[i].name);
        // The fallback "missing" tells a label the host never reported apart from an empty one;
        // only a reported, empty label passes.
        EXPECT_EQ (run.get (key ("param", i, "label"), "missing"), "");
        EXPECT_EQ (run.get (key ("param", i, "display")), expected[i].display);
        EXPECT_EQ (run.get (key ("param", i, "automatable")), "1");
    }
}

TEST (ParametersHost, SetValuesShowTheirTexts)
{
    // Each --set pairs an index with a value; results are read back by index, so the option order
    // does not matter.
    const HostRun run = orbitone::test::runHostOnPlugin ("param", { "--set", "4=0", "--set", "0=0", "--set", "16=1",
                                                                    "--set", "12=0", "--set", "5=1" });
    ASSERT_EQ (run.exitCode, 0) << run.describe();

    EXPECT_EQ (run.get ("param.4.display"), "32 Bar");
    EXPECT_EQ (run.get ("param.0.display"), "-\xe2\x88\x9e dB");
    EXPECT_EQ (run.get ("param.16.display"), "2.00 sec");
    EXPECT_EQ (run.get ("param.12.display"), "1/8");
    EXPECT_EQ (run.get ("param.5.display"), "Square");
}

TEST (ParametersHost, TypedTextIsApplied)
{
    struct Case
    {
        int index;
        const char* text;
        const char* display;
        double value; // NaN: only the display is checked
    };
    // NaN is the marker for "any": std::isnan below skips the value check for these cases.
    const double any = std::numeric_limits<double>::quiet_NaN();

    // One run per list: the host reports one result per parameter index.
    const std::vector<std::vector<Case>> runs {
        {
            { 2, "25%", "25%", 0.25 },
            { 16, "1.50 sec", "1.50 sec", any },
            { 8, "-2.5k", "-2.50 kHz", any },
            { 12, "1/4", "1/4", 4.0 / 14.0 },
            { 4, "1/4 D", "1/4 D", 13.0 / 27.0 },
            { 0, "-inf", "-\xe2\x88\x9e dB", 0.0 },
            { 1, "loud", "0.0 dB", 60.0 / 72.0 }, // names no value: unchanged
            { 3, "-40 %", "-40%", 0.3 },
            { 7, "90", "90\xc2\xb0", 0.75 },
        },
        {
            { 16, "250", "250 ms", any },
            { 4, "sometime", "2 Bar", 7.0 / 27.0 },
        },
    };

    // Parameters 16 and 4 appear in both lists, which is why those cases run in a second host
    // process.
    for (const auto& cases : runs)
    {
        std::vector<std::string> arguments;
        // Each case adds three arguments: the flag, the parameter index, then the text as typed.
        for (const auto& c : cases)
            arguments.insert (arguments.end(), { "--string2param", std::to_string (c.index), c.text });

        const HostRun run = orbitone::test::runHostOnPlugin ("param", arguments);
        ASSERT_EQ (run.exitCode, 0) << run.describe();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.index) + " " + c.text);
            // A result of "1" is expected even for text that names no value, such as "loud", where
            // the display shows the parameter kept its value.
            EXPECT_EQ (run.get (key ("string2param", c.index, "result")), "1");
            EXPECT_EQ (run.get (key ("string2param", c.index, "display")), c.display);
            if (! std::isnan (c.value))
            {
                // The tolerance lets fractions such as 4.0 / 14.0 match the value the host reads
                // back.
                EXPECT_NEAR (run.getDouble (key ("string2param", c.index, "value")), c.value, 1e-6);
            }
        }
    }
}
} // namespace
