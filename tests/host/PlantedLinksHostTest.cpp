// Links planted in the support folder, met as a host meets them: whatever level of the folder a link
// stands at, loading, playing and closing the plug-in (two instances at once, too) creates, changes
// or removes nothing where the link points, and the plug-in still loads and plays.
#include "support/HostRunner.h"
#include "support/HostileFiles.h"
#include "support/TestPaths.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
constexpr int TIMEOUT_MS = 60000;

juce::File supportRoot() { return QXVFolderManager::getRootFolder(); }
juce::File outsideFolder() { return getTemporaryHome().getChildFile ("outside"); }

// The first factory preset's folder and file, from the bank's manifest.
juce::String firstFactoryPreset()
{
    juce::StringArray lines;
    lines.addLines (juce::File (ORBITONE_TESTS_SOURCE_DIR).getSiblingFile ("resources/subpresets/FactoryBank.txt").loadFileAsString());
    lines.removeEmptyStrings();
    return lines[0].trim();
}

struct Case
{
    const char* name;
    juce::String relativePath; // below the support root
    enum Target
    {
        Folder,
        File,
        NoFileYet // a dangling link: following it would create the file outside
    } target;
    const char* fileContent = "outside bytes\n";
};
} // namespace

TEST (PlantedLinksThroughTheVst2Entry, NothingIsWrittenWhereALinkInTheSupportFolderPoints)
{
    const auto factory = firstFactoryPreset();
    const auto category = factory.upToLastOccurrenceOf ("/", false, false);
    const Case cases[] = {
        { "product folder", "Orbitone", Case::Folder },
        { "SubPresets", "Orbitone/SubPresets", Case::Folder },
        { "group", "Orbitone/SubPresets/Orbitone", Case::Folder },
        { "category", "Orbitone/SubPresets/Orbitone/" + category, Case::Folder },
        { "factory file name", "Orbitone/SubPresets/Orbitone/" + factory, Case::File },
        { "factory file name, dangling", "Orbitone/SubPresets/Orbitone/" + factory, Case::NoFileYet },
        { "User", "Orbitone/SubPresets/Orbitone/User", Case::Folder },
        { "Logs", "Orbitone/Logs", Case::Folder },
        { "log file", "Orbitone/Logs/Orbitone.log", Case::File },
        { "log file, dangling", "Orbitone/Logs/Orbitone.log", Case::NoFileYet },
        { "settings lock", "Orbitone/global.settings.lock", Case::File },
        { "settings lock, dangling", "Orbitone/global.settings.lock", Case::NoFileYet },
        { "settings, damaged", "Orbitone/global.settings", Case::File },
        { "settings, readable", "Orbitone/global.settings", Case::File,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\"/>\r\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        supportRoot().deleteRecursively();
        outsideFolder().deleteRecursively();
        ASSERT_TRUE (outsideFolder().getChildFile ("sub").createDirectory());
        ASSERT_TRUE (outsideFolder().getChildFile ("kept.txt").replaceWithText ("kept\n"));
        const auto outsideFile = outsideFolder().getChildFile ("target");
        ASSERT_TRUE (outsideFile.replaceWithText (c.fileContent));
        const auto before = snapshot (outsideFolder());

        const auto link = supportRoot().getChildFile (c.relativePath);
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        const auto target = c.target == Case::Folder ? outsideFolder()
                            : c.target == Case::File ? outsideFile
                                                     : outsideFolder().getChildFile ("not yet there");
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        const auto render = runHostOnPlugin ("render", { "--in", "sine:440", "--set", "2=0", "--seconds", "0.25", "--out", "/dev/null" },
                                             TIMEOUT_MS);
        ASSERT_EQ (render.exitCode, 0) << render.describe();
        EXPECT_NEAR (render.getDouble ("out.ch0.peak_dbfs"), -6.0, 0.01) << "the dry sine passes";
        const auto soak = runHostOnPlugin ("soak", { "--times", "2", "--instances", "2" }, TIMEOUT_MS);
        ASSERT_EQ (soak.exitCode, 0) << soak.describe();

        const auto after = snapshot (outsideFolder());
        EXPECT_EQ (after.size(), before.size()) << "entries appeared or went where the link points";
        expectSameEntries (before, after, "where the link points");

        // The link itself is never followed into a removal; only a link in a file's own place may
        // be renamed or replaced inside the support folder.
        struct stat info {};
        if (c.target == Case::Folder)
            EXPECT_TRUE (::lstat (link.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode)) << "the link was removed";
    }
    supportRoot().deleteRecursively();
    outsideFolder().deleteRecursively();
}
