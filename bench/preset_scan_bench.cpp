// The preset tag scan every instance runs while the host loads it: a hundred ordinary presets
// (a full preset of this plug-in, about 4 kB, in two packs), read, checked and parsed.

#include <frame/QXVFolderManager.h>
#include <presets/QXVDiskPresetTags.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr int PRESETS = 100;

// Builds the text of one preset. The index changes the UUID (index × 7919 in hex), every parameter
// value and the sub-preset name, so no two files are the same.
juce::String ordinaryPreset (int index)
{
    const char* parameters[] = { "InputGain", "OutputGain", "DryWet",      "ModDepth",     "ModRate",          "ModShape",
                                 "ModRandomize", "ModPhaseOffset", "Frequency", "FrequencySpread", "StereoPhaseOffset", "FMAmount",
                                 "FMRatio",   "FMFilter",   "Depth",       "Feedback",     "DelayTime",        "FeedbackFilterFrequency",
                                 "FeedbackFilterBandWidth" };
    juce::String text;
    // Lines end in CRLF.
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Orbitone>\r\n"
         << "  <Meta UUID=\"" << juce::String::toHexString (index * 7919) << "-preset\" PRODUCT_ID=\"orbitone\" VERSION=\"1.2.0\"\r\n"
         << "        TAGS=\"Bass;Dark;Movement\"/>\r\n  <App_State>\r\n    <Parameters>\r\n";
    // One element per name, 19 in all, each with the same unmapped and mapped value "0.<index>".
    for (const auto* name : parameters)
        text << "      <QXVOrbitoneNode_Main_" << name << " unmapped_value=\"0." << index << "\" mapped_value=\"0." << index
             << "\" current_mapping=\"0\"/>\r\n";
    text << "    </Parameters>\r\n    <Node_Properties>\r\n"
         << "      <QXVOrbitoneNode_Main Bypassed=\"0\" SubPresetName=\"PRESET " << index << "\" ShiftStyle=\"0\" FMSource=\"0\"\r\n"
         << "                            StereoMode=\"0\" FeedbackMode=\"0\" LimiterMode=\"1\" MidSideActive=\"0\"/>\r\n"
         << "    </Node_Properties>\r\n    <Processor_Group_States/>\r\n    <Processor_Group_Bank_States/>\r\n"
         << "    <Global_Properties OversamplingFactor=\"0\" InternalBlockSize=\"5\"/>\r\n    <Connections>\r\n";
    // Six connections. For c = 0–3 they run from node 1 to node 3, and for c = 4–5 from node 3 to
    // node 4, with source channel c % 2 and destination channel c % 4.
    for (int c = 0; c < 6; ++c)
        text << "      <Connection SourceNode=\"" << (c < 4 ? 1 : 3) << "\" SourceChannel=\"" << c % 2 << "\" DestinationNode=\""
             << (c < 4 ? 3 : 4) << "\" DestinationChannel=\"" << c % 4 << "\"/>\r\n";
    text << "    </Connections>\r\n  </App_State>\r\n</Orbitone>\r\n";
    return text;
}

void BM_PresetTagScan (benchmark::State& state)
{
    // mkdtemp replaces the X's and creates a new directory; XDG_CONFIG_HOME is pointed at it
    // before any preset folder is looked up.
    char pattern[] = "/tmp/orbitone-bench-XXXXXX";
    const juce::File home (juce::String (::mkdtemp (pattern)));
    ::setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

    for (int i = 0; i < PRESETS; ++i)
    {
        // Even indices go into Factory and odd ones into Artist, 50 presets each.
        const auto pack = QXVFolderManager::getPresetsFolder().getChildFile (i % 2 == 0 ? "Factory" : "Artist");
        pack.createDirectory();
        pack.getChildFile ("Preset " + juce::String (i) + ".xml").replaceWithText (ordinaryPreset (i));
    }

    std::size_t tagged = 0;
    for (auto _ : state)
    {
        // Each iteration constructs a new QXVDiskPresetTags, so what is timed is the work done
        // while it is built; `tagged` keeps the map size from the last iteration.
        QXVDiskPresetTags tags (nullptr);
        tagged = tags.getTagMap().size();
        benchmark::DoNotOptimize (tagged);
    }
    state.counters["presets"] = (double) tagged;
    // Removes the directory and all 100 preset files after the runs.
    home.deleteRecursively();
}
} // namespace

BENCHMARK (BM_PresetTagScan)->Unit (benchmark::kMillisecond);
