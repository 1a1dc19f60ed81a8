// A hostile or damaged file in the support folder, met as a host meets it: the plug-in is built on
// a thread with a 256 KiB stack, takes no longer than usual to load, processes audio, and names the
// file it skipped once in its log, however many instances the process loads.
#include "support/HostRunner.h"
#include "support/HostileFiles.h"
#include "support/SanitizerBuild.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>

using namespace orbitone::test;

namespace
{
constexpr int SMALL_STACK_KIB = 256;
// A load that reads or parses more than it should spends processor time, which a busy machine
// hardly stretches: at most this much more than the usual load's.
constexpr double LOAD_CPU_ALLOWANCE_MS = 500.0 * SANITIZER_SLOWDOWN;
// A load that waits (on a pipe, a lock, a timer) spends no processor time: it shows as a load of
// seconds, ten times the usual one (a loaded machine was seen to stretch a load fivefold), and
// never less than 2 s.
constexpr double LOAD_STALL_FACTOR = 10.0;
constexpr double LOAD_STALL_FLOOR_MS = 2000.0 * SANITIZER_SLOWDOWN;
constexpr int TIMEOUT_MS = 30000; // a hang shows as a failure, not a stuck test

juce::File supportRoot() { return QXVFolderManager::getRootFolder(); }

void removeSupportFolder() { supportRoot().deleteRecursively(); }

// A file's place below the support root, where the plug-in reads or lists such files.
struct Place
{
    const char* name;
    const char* relativePath;
    int loggedAtLoad; // how often the skipped file is named in one process's log; -1: the log itself
};

const Place PRESET_PACK { "preset pack", "Orbitone/Presets/Pack/Sub/hostile.xml", 1 };
const Place SUB_PRESET_FOLDER { "sub-preset folder", "Orbitone/SubPresets/Orbitone/Factory/hostile.xml", 0 }; // read only when the user steps or browses
const Place SETTINGS { "global.settings", "Orbitone/global.settings", 1 };
const Place FAVOURITES { "Favorites", "Orbitone/Favorites", 1 };
const Place LOG_FILE { "log file", "Orbitone/Logs/Orbitone.log", -1 };

struct Case
{
    Place place;
    HostileKind kind;
};

std::string describe (const Case& c) { return std::string (c.place.name) + ", " + nameOf (c.kind); }

std::vector<std::string> withSmallStack (std::vector<std::string> options)
{
    options.insert (options.end(), { "--load-stack", std::to_string (SMALL_STACK_KIB) });
    return options;
}

HostRun renderDrySine()
{
    return runHostOnPlugin ("render", withSmallStack ({ "--in", "sine:440", "--set", "2=0", "--seconds", "0.25", "--out", "/dev/null" }),
                            TIMEOUT_MS);
}

double slowest (const HostRun& run, const std::string& key)
{
    double slowest = 0.0;
    for (const auto& value : run.getAll (key))
        slowest = std::max (slowest, std::stod (value));
    return slowest;
}

struct LoadCost
{
    double ms = 0.0;    // from the entry's call to its return
    double cpuMs = 0.0; // the processor time the process spent meanwhile
};

// The plug-in's usual load here: a fresh support folder, the same small stack; the median of three.
LoadCost usualLoad()
{
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < 3; ++i)
    {
        removeSupportFolder();
        const auto run = renderDrySine();
        EXPECT_EQ (run.exitCode, 0) << run.describe();
        times.push_back (run.getDouble ("load.ms", 0.0));
        cpuTimes.push_back (run.getDouble ("load.cpu_ms", 0.0));
    }
    std::sort (times.begin(), times.end());
    std::sort (cpuTimes.begin(), cpuTimes.end());
    return { times[1], cpuTimes[1] };
}

// The slowest load the checks below met, printed against the usual one at the end of each test.
LoadCost slowestSeen;

void printSlowestAgainst (const LoadCost& usual)
{
    std::cout << "[ measured ] usual load " << usual.ms << " ms (" << usual.cpuMs << " ms of processor time), slowest checked "
              << slowestSeen.ms << " ms (" << slowestSeen.cpuMs << " ms)" << std::endl;
    slowestSeen = {};
}

// Neither more work nor a wait than the usual load.
void expectUsualLoad (const HostRun& run, const LoadCost& usual)
{
    EXPECT_TRUE (run.has ("load.ms") && run.has ("load.cpu_ms")) << "the host timed the load";
    slowestSeen.ms = std::max (slowestSeen.ms, slowest (run, "load.ms"));
    slowestSeen.cpuMs = std::max (slowestSeen.cpuMs, slowest (run, "load.cpu_ms"));
    EXPECT_LE (slowest (run, "load.cpu_ms"), usual.cpuMs + LOAD_CPU_ALLOWANCE_MS) << "usual load " << usual.cpuMs << " ms of processor time";
    EXPECT_LE (slowest (run, "load.ms"), std::max (usual.ms * LOAD_STALL_FACTOR, LOAD_STALL_FLOOR_MS)) << "usual load " << usual.ms << " ms";
}

int linesNaming (const juce::File& file)
{
    // The log sits where the plug-in writes it; a path followed by more of a longer path does not count.
    juce::StringArray lines;
    lines.addLines (supportRoot().getChildFile ("Orbitone/Logs/Orbitone.log").loadFileAsString());
    const auto path = file.getFullPathName();
    int count = 0;
    for (const auto& line : lines)
    {
        const auto at = line.indexOf (path);
        if (at >= 0 && ! juce::CharacterFunctions::isLetterOrDigit (line[at + path.length()]) && line[at + path.length()] != '.'
            && line[at + path.length()] != '/')
            ++count;
    }
    return count;
}

void expectLoadsAndSkips (const std::vector<Case>& cases)
{
    const auto usual = usualLoad();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c));

        removeSupportFolder();
        const auto file = supportRoot().getChildFile (c.place.relativePath);
        makeHostileFile (c.kind, file);

        const auto run = renderDrySine();
        if (run.exitCode != 0)
        {
            ADD_FAILURE() << run.describe();
            continue;
        }
        expectUsualLoad (run, usual);
        EXPECT_NEAR (run.getDouble ("out.ch0.peak_dbfs"), -6.0, 0.01) << "the dry sine passes";
        EXPECT_EQ (run.getInt ("out.nonfinite"), 0);

        // Two instances alive at once in one process: the skipped file is named once. (A host that
        // unloads the library and loads it again starts a new process-wide record.)
        removeSupportFolder();
        const auto skipped = makeHostileFile (c.kind, file);
        const auto soak = runHostOnPlugin ("soak", withSmallStack ({ "--times", "1", "--instances", "2" }), TIMEOUT_MS);
        if (soak.exitCode != 0)
        {
            ADD_FAILURE() << soak.describe();
            continue;
        }
        expectUsualLoad (soak, usual);
        if (c.place.loggedAtLoad >= 0)
            for (const auto& entry : skipped)
                EXPECT_EQ (linesNaming (entry), c.place.loggedAtLoad) << entry.getFullPathName();

        if (c.place.relativePath == SETTINGS.relativePath)
        {
            // The damaged settings stay beside the fresh ones the plug-in started from.
            EXPECT_TRUE (file.getSiblingFile ("global.settings.damaged").exists());
            struct stat info {};
            ASSERT_TRUE (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)) << "fresh settings were written";
            EXPECT_TRUE (file.loadFileAsString().contains ("<GLOBAL_INFO "));
        }
    }
    printSlowestAgainst (usual);
    removeSupportFolder();
}
} // namespace

TEST (HostileFilesThroughTheVst2Entry, PresetAndSubPresetFoldersNeverStallTheLoad)
{
    std::vector<Case> cases;
    for (const auto& place : { PRESET_PACK, SUB_PRESET_FOLDER })
        for (auto kind : allHostileKinds())
            cases.push_back ({ place, kind });
    expectLoadsAndSkips (cases);
}

TEST (HostileFilesThroughTheVst2Entry, SettingsFavouritesAndLogFilesNeverStallTheLoad)
{
    std::vector<Case> cases;
    for (auto kind : { HostileKind::Nested, HostileKind::DoctypeToZero, HostileKind::DoctypeToFifo, HostileKind::Fifo,
                       HostileKind::LinkToZero, HostileKind::Huge, HostileKind::Garbage })
        cases.push_back ({ SETTINGS, kind });
    for (auto kind : { HostileKind::Fifo, HostileKind::LinkToZero, HostileKind::Huge })
        cases.push_back ({ FAVOURITES, kind });
    cases.push_back ({ LOG_FILE, HostileKind::Fifo });
    expectLoadsAndSkips (cases);
}

namespace
{
juce::File writeChunk (const juce::File& file, const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// Audio stays finite and every parameter, read by the host at the end, in [0, 1].
void expectSaneRun (const HostRun& run)
{
    ASSERT_EQ (run.exitCode, 0) << run.describe();
    EXPECT_EQ (run.getInt ("out.nonfinite"), 0);
    ASSERT_EQ (run.getAll ("param.count").size(), 1u);
    for (int i = 0; i < run.getInt ("param.count"); ++i)
    {
        const auto value = run.getDouble ("param." + std::to_string (i) + ".value");
        EXPECT_TRUE (value >= 0.0 && value <= 1.0) << "parameter " << i << " reads " << value;
    }
}

HostRun renderWith (std::vector<std::string> options)
{
    options.insert (options.end(), { "--in", "sine:440", "--seconds", "0.25", "--out", "/dev/null", "--params" });
    return runHostOnPlugin ("render", withSmallStack (options), TIMEOUT_MS);
}
} // namespace

TEST (HostileFilesThroughTheVst2Entry, HostileXmlInAChunkAPresetFileAndTheSettingsLoadsSanelyAndQuickly)
{
    const auto usual = usualLoad();
    // In this process's own temporary home: other test runs on the machine use the same /tmp.
    const auto work = orbitone::test::getTemporaryHome().getChildFile ("hostile-xml");
    work.deleteRecursively();
    work.createDirectory();

    // The usual restore of a chunk on the small stack.
    removeSupportFolder();
    const auto saved = work.getChildFile ("saved.chunk");
    ASSERT_EQ (runHostOnPlugin ("chunk-save", { "--set", "0=0.3", "--state-out", saved.getFullPathName().toStdString() }).exitCode, 0);
    const auto savedRun = renderWith ({ "--state-in", saved.getFullPathName().toStdString() });
    const LoadCost usualRestore { savedRun.getDouble ("state_in.ms"), savedRun.getDouble ("state_in.cpu_ms") };
    LoadCost slowestRestore;

    const auto settings = supportRoot().getChildFile (SETTINGS.relativePath);
    const auto preset = supportRoot().getChildFile (PRESET_PACK.relativePath);
    for (const auto& text : hostileXmlTexts())
    {
        SCOPED_TRACE (text.name);

        removeSupportFolder();
        const auto chunk = writeChunk (work.getChildFile ("hostile.chunk"), text.bytes);
        const auto restored = renderWith ({ "--state-in", chunk.getFullPathName().toStdString() });
        expectSaneRun (restored);
        EXPECT_LE (restored.getDouble ("state_in.cpu_ms"), usualRestore.cpuMs + LOAD_CPU_ALLOWANCE_MS)
            << "usual restore " << usualRestore.cpuMs << " ms of processor time";
        EXPECT_LE (restored.getDouble ("state_in.ms"), std::max (usualRestore.ms * LOAD_STALL_FACTOR, LOAD_STALL_FLOOR_MS))
            << "usual restore " << usualRestore.ms << " ms";
        slowestRestore.ms = std::max (slowestRestore.ms, restored.getDouble ("state_in.ms"));
        slowestRestore.cpuMs = std::max (slowestRestore.cpuMs, restored.getDouble ("state_in.cpu_ms"));

        for (const auto& file : { preset, settings })
        {
            SCOPED_TRACE (file.getFileName());
            removeSupportFolder();
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (text.bytes.data(), text.bytes.size()));
            const auto run = renderWith ({});
            expectSaneRun (run);
            expectUsualLoad (run, usual);
            EXPECT_EQ (linesNaming (file), text.refused ? 1 : 0) << "a refused file is named once in the log";
            if (file == settings)
            {
                // A refused file is kept aside, and the next load starts from the fresh one written in its place.
                EXPECT_EQ (file.getSiblingFile ("global.settings.damaged").exists(), text.refused);
                const auto again = renderWith ({});
                expectSaneRun (again);
                EXPECT_EQ (linesNaming (file), text.refused ? 1 : 0) << "the fresh settings load without a complaint";
            }
        }
    }

    // Numbers no stored state holds, in every parameter of a state the plug-in saved; and a version
    // from the future.
    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    const auto document = juce::parseXML (juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9));
    ASSERT_NE (document, nullptr);
    auto* parameters = document->getChildByName ("App_State")->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    ASSERT_EQ (parameters->getNumChildElements(), 19);
    const auto withEveryValue = [&] (const juce::String& number) {
        auto edited = std::make_unique<juce::XmlElement> (*document);
        for (auto* entry : edited->getChildByName ("App_State")->getChildByName ("Parameters")->getChildIterator())
            for (const auto* name : { "mapped_value", "unmapped_value" })
                entry->setAttribute (name, number);
        return edited->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    };
    for (const auto* number : { "nan", "-inf", "1e400", "-1e400", "0x1p3", "0,5", "1e-400", "", "+", "1e300" })
    {
        SCOPED_TRACE (std::string ("every value written as '") + number + "'");
        removeSupportFolder();
        const auto chunk = writeChunk (work.getChildFile ("numbers.chunk"), withEveryValue (number));
        expectSaneRun (renderWith ({ "--state-in", chunk.getFullPathName().toStdString() }));
    }
    {
        SCOPED_TRACE ("a version from the future");
        auto future = std::make_unique<juce::XmlElement> (*document);
        future->getChildByName ("Meta")->setAttribute ("VERSION", "99.0.0");
        removeSupportFolder();
        const auto chunk = writeChunk (work.getChildFile ("future.chunk"), future->toString (juce::XmlElement::TextFormat().singleLine()).toStdString());
        const auto run = renderWith ({ "--state-in", chunk.getFullPathName().toStdString() });
        expectSaneRun (run);
        EXPECT_NEAR (run.getDouble ("state_in.param.0.value"), renderWith ({}).getDouble ("param.0.value"), 1e-6) << "refused: the default stays";
    }
    printSlowestAgainst (usual);
    std::cout << "[ measured ] usual restore " << usualRestore.ms << " ms (" << usualRestore.cpuMs << " ms of processor time), slowest checked "
              << slowestRestore.ms << " ms (" << slowestRestore.cpuMs << " ms)" << std::endl;
    work.deleteRecursively();
    removeSupportFolder();
}
