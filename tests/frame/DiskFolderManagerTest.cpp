/*
 * Checks the folder manager against a real disk: where each folder lies under the config root,
 * which getters create their folder, how preset listings are filtered and ordered, and what the
 * read/write access check and its repair do to modes and to the log. The fixture removes the
 * support folder before and after each test, so a folder that exists afterwards was made by the
 * call under test. Cases that could hang, or that need a user for whom write checks can fail, run
 * in a forked child. The child reports through its exit code, and the parent checks that code and
 * reads back the log file.
 */
#include "DiskTestHelpers.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orbitone::test::disk;

namespace
{
// Removing the support folder in both SetUp and TearDown means each test starts with none, and
// none is left behind for the next test.
class DiskFolders : public ::testing::Test
{
protected:
    void SetUp() override { removeSupportFolder(); }
    void TearDown() override { removeSupportFolder(); }
};

// Keeps only the file names, in the listing's own order, so a joined string compares both which
// entries were listed and their order.
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

// Takes the permission bits of a path for comparison with octal modes such as 0755.
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    // The 07777 mask drops the file-type bits. If stat failed, the zeroed struct makes this 0,
    // which no expected mode matches.
    return info.st_mode & 07777;
}
} // namespace

TEST_F (DiskFolders, LayoutLiesUnderTheConfigRootAndDeepFoldersCreateEveryLevel)
{
    // The root is expected under XDG_CONFIG_HOME, the same variable runAsNobody points at its
    // child's own home.
    const auto configHome = juce::File (juce::String::fromUTF8 (std::getenv ("XDG_CONFIG_HOME")));
    const auto root = configHome.getChildFile ("Corvexa");
    const auto app = root.getChildFile ("Orbitone");
    // Without this the isDirectory checks below could pass on folders that were already there, not
    // ones the getters made.
    ASSERT_FALSE (root.exists());

    // A single call for the deepest folder must create every level above it, from the root down to
    // User.
    const auto user = QXVFolderManager::getUserSubPresetsFolder ("Orbitone Node");
    EXPECT_EQ (user, app.getChildFile ("SubPresets").getChildFile ("Orbitone Node").getChildFile ("User"));
    EXPECT_TRUE (user.isDirectory());

    EXPECT_EQ (QXVFolderManager::getRootFolder(), root);
    EXPECT_EQ (QXVFolderManager::getAppFolder(), app);
    EXPECT_EQ (QXVFolderManager::getPresetsFolder(), app.getChildFile ("Presets"));
    EXPECT_EQ (QXVFolderManager::getUpdatesFolder(), app.getChildFile ("Updates"));
    EXPECT_TRUE (app.getChildFile ("Presets").isDirectory());

    // The changelog getter creates the Updates folder but not the version folder, so asking for a
    // path does not litter the disk with empty version folders.
    const auto changelog = QXVFolderManager::getUpdateChangelog ("1.3.0");
    EXPECT_EQ (changelog, app.getChildFile ("Updates").getChildFile ("1.3.0").getChildFile ("Changelog.txt"));
    EXPECT_FALSE (changelog.getParentDirectory().exists());
    EXPECT_TRUE (app.getChildFile ("Updates").isDirectory());

    // The log file path is only computed here. Nothing in this test creates it.
    EXPECT_EQ (QXVLogger::getLogFile(), app.getChildFile ("Logs").getChildFile ("Orbitone.log"));
}

// Listings are compared as joined names, so both filtering and order are checked in one string.
TEST_F (DiskFolders, ListingsSortNaturallyByNameOnlyAndIncludeHiddenEntries)
{
    const auto presets = QXVFolderManager::getPresetsFolder();
    EXPECT_TRUE (QXVFolderManager::getPresetFolders().isEmpty());

    presets.getChildFile ("loose.xml").create();
    // A plain file at the top of the presets folder is not a pack, so the pack listing stays
    // empty.
    EXPECT_TRUE (QXVFolderManager::getPresetFolders().isEmpty()) << "files are not packs";

    for (auto name : { "Pack 10", "pack 2", "Pack 1", ".hidden" })
        presets.getChildFile (name).createDirectory();
    // The order is natural and ignores case: "pack 2" sorts between "Pack 1" and "Pack 10" because
    // 2 < 10 as numbers, and ".hidden" is listed rather than skipped.
    EXPECT_EQ (namesOf (QXVFolderManager::getPresetFolders()).joinIntoString ("|"), ".hidden|Pack 1|pack 2|Pack 10");

    const auto pack = presets.getChildFile ("Pack 1");
    pack.getChildFile ("a").getChildFile ("x.xml").create();
    pack.getChildFile ("b").getChildFile ("w.xml").create();
    pack.getChildFile ("b").getChildFile ("deep").getChildFile ("Preset 12.xml").create();
    pack.getChildFile ("Preset 3.XML.txt").create();
    pack.getChildFile ("Preset 3.xml").create();
    // Presets are gathered from every depth but sorted by file name alone, not by path, so x.xml
    // from folder a comes after w.xml from folder b. "Preset 3" comes before "Preset 12", and a
    // name that only contains ".XML" before another extension is left out.
    EXPECT_EQ (namesOf (QXVFolderManager::getPresetsForFolder (pack)).joinIntoString ("|"), "Preset 3.xml|Preset 12.xml|w.xml|x.xml");

    // Factory 2 is made by hand, while User is created as a side effect of getUserSubPresetsFolder
    // on the next line. Both must then appear in the listing.
    QXVFolderManager::getSubPresetsFolder ("Node").getChildFile ("Factory 2").createDirectory();
    QXVFolderManager::getUserSubPresetsFolder ("Node");
    EXPECT_EQ (namesOf (QXVFolderManager::getSubPresetFolders ("Node")).joinIntoString ("|"), "Factory 2|User");
}

// The log file is created first so that the check's report has a file to land in and can be read
// back.
TEST_F (DiskFolders, AccessCheckReportsAMissingParentAndCreatesNothing)
{
    QXVLogger::getLogFile().create();
    const auto missing = QXVFolderManager::getAppFolder().getChildFile ("Nowhere");

    // The check fails at the missing parent without creating it. It logs exactly one ERROR line,
    // with no instance ID, naming the parent's path.
    EXPECT_FALSE (QXVFolderManager::verifyReadWriteAccess (missing.getChildFile ("file.txt")));
    EXPECT_FALSE (missing.exists());

    const auto lines = readLogLines();
    ASSERT_EQ (lines.size(), 1);
    const auto parsed = parseLogLine (lines[0]);
    ASSERT_TRUE (parsed.has_value()) << lines[0];
    EXPECT_FALSE (parsed->instanceID.has_value());
    EXPECT_EQ (parsed->label, "ERROR");
    EXPECT_EQ (parsed->text, "PARENT DOES NOT EXIST OR IS NOT DIRECTORY: " + missing.getFullPathName().toStdString());
}

// Passing checks must write nothing: the log stays empty for a new file in a writable folder and
// for an existing writable file.
TEST_F (DiskFolders, AccessCheckPassesQuietlyForANewFileInAWritableFolder)
{
    QXVLogger::getLogFile().create();
    EXPECT_TRUE (QXVFolderManager::verifyReadWriteAccess (QXVFolderManager::getAppFolder().getChildFile ("new.txt")));
    EXPECT_TRUE (QXVFolderManager::verifyReadWriteAccess (QXVLogger::getLogFile()));
    EXPECT_TRUE (readLogLines().isEmpty());
}

// Run as an unprivileged user: root passes every write check.
TEST_F (DiskFolders, RepairAddsOnlyTheOwnersWriteBitWhenRunAsAnUnprivilegedUser)
{
    // Runs in the child as the unprivileged user. Each nonzero return names the step that failed,
    // matching the message at the end.
    const auto repair = [] (const juce::File&) {
        const auto app = QXVFolderManager::getAppFolder();
        // The log must exist before the checks, since the inspection below reads their warnings
        // from it.
        if (! QXVLogger::getLogFile().create().wasOk())
            return 10;

        // A read-only product folder: repaired, and the check goes on.
        ::chmod (app.getFullPathName().toRawUTF8(), 0555);
        // With the folder at 0555, the check for a new file inside it must add the owner's write
        // bit and then pass.
        if (! QXVFolderManager::verifyReadWriteAccess (app.getChildFile ("global.settings")))
            return 11;

        // A read-only file in a writable folder: repaired the same way.
        const auto readOnly = app.getChildFile ("read-only.txt");
        readOnly.replaceWithText ("x");
        ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);
        // At 0444 the file gets the same owner write bit, and the check passes.
        if (! QXVFolderManager::verifyReadWriteAccess (readOnly))
            return 12;

        // A file that cannot be read: reported, never repaired.
        const auto unreadable = app.getChildFile ("unreadable.txt");
        unreadable.replaceWithText ("x");
        ::chmod (unreadable.getFullPathName().toRawUTF8(), 0200);
        // At 0200 the owner can write but not read. Missing read access is not repaired, so the
        // check must fail.
        if (QXVFolderManager::verifyReadWriteAccess (unreadable))
            return 13;
        return 0;
    };

    // The inspection runs in the parent only when the child returned 0, and sees the child's home
    // before runAsNobody deletes it.
    const auto code = runAsNobody (repair, [] (const juce::File& home) {
        const auto app = home.getChildFile (".config").getChildFile ("Corvexa").getChildFile ("Orbitone");
        // 0555 plus the owner write bit 0200 gives 0755. Group and others stay without write.
        EXPECT_EQ (modeOf (app), (mode_t) 0755) << "owner write only, never group or others";
        // 0444 plus 0200 gives 0644.
        EXPECT_EQ (modeOf (app.getChildFile ("read-only.txt")), (mode_t) 0644);
        // The unreadable file keeps its 0200, because read access is never added.
        EXPECT_EQ (modeOf (app.getChildFile ("unreadable.txt")), (mode_t) 0200);

        juce::StringArray lines;
        lines.addLines (app.getChildFile ("Logs").getChildFile ("Orbitone.log").loadFileAsString().trimEnd());
        // Exactly three lines: two warnings for the repairs and one error for the unreadable file.
        // A passing check adds nothing.
        ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");

        const std::pair<const char*, juce::String> expected[] = {
            { "WARN ", "PARENT MISSING WRITE ACCESS: " + app.getFullPathName() },
            { "WARN ", "MISSING WRITE ACCESS: " + app.getChildFile ("read-only.txt").getFullPathName() },
            { "ERROR", "MISSING READ ACCESS: " + app.getChildFile ("unreadable.txt").getFullPathName() },
        };
        for (int i = 0; i < 3; ++i)
        {
            const auto parsed = parseLogLine (lines[i]);
            ASSERT_TRUE (parsed.has_value()) << lines[i];
            EXPECT_EQ (parsed->label, expected[i].first);
            EXPECT_EQ (parsed->text, expected[i].second.toStdString());
        }
    });
    // Exit code 77 means the child could not leave root, so the repair could not be observed, and
    // the test is skipped rather than failed.
    if (code == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "cannot run a child process as an unprivileged user here";
    EXPECT_EQ (code, 0) << "10: the log, 11: the folder, 12: the read-only file, 13: the unreadable file";
}

// Links are planted of every kind: a link to a plain file outside, to a device, dangling, to its
// own folder and to the parent, to a folder outside, plus a named pipe.
TEST_F (DiskFolders, ListingsTakePlainFilesOnlyAndWalkNoFolderLinkEvenInACycle)
{
    // Outside the tree: a folder of presets a link points to, and a plain preset a link points to.
    const auto outside = orbitone::test::getTemporaryHome().getChildFile ("outside");
    outside.getChildFile ("far.xml").create();
    const auto linkedPreset = outside.getChildFile ("linked target.xml");
    linkedPreset.create();

    const auto presets = QXVFolderManager::getPresetsFolder();
    const auto pack = presets.getChildFile ("Pack");
    pack.getChildFile ("Sub").getChildFile ("plain.xml").create();
    // The link is made at `at` and points to `target`. Relative targets such as "." resolve from
    // the link's own folder.
    const auto link = [] (const juce::String& target, const juce::File& at) { ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0); };
    link (linkedPreset.getFullPathName(), pack.getChildFile ("linked.xml"));
    // A link to /dev/zero with a preset extension must be skipped, because reading it would never
    // end.
    link ("/dev/zero", pack.getChildFile ("zero.xml"));
    link ("missing.xml", pack.getChildFile ("dangling.xml"));
    ASSERT_EQ (::mkfifo (pack.getChildFile ("Sub").getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);
    // "." and ".." make cycles, so a walk that followed folder links would recurse without end.
    link (".", pack.getChildFile ("Sub").getChildFile ("loop a"));
    link ("..", pack.getChildFile ("Sub").getChildFile ("loop b"));
    link (outside.getFullPathName(), pack.getChildFile ("out"));
    // A link at the top of the presets folder is listed as a pack in its own right, unlike the
    // folder links below a pack.
    link (outside.getFullPathName(), presets.getChildFile ("Linked pack"));
    QXVLogger::getLogFile().create();

    // Run where a walk that never ends cannot take the test program with it.
    const auto status = runInChildProcess ([&] {
        ::alarm (20);
        // Listing twice lets the log check below show that a skipped entry is reported once, not
        // once per listing.
        for (int instance = 0; instance < 2; ++instance)
        {
            // "Linked pack" comes before "Pack" because the order is natural, and the link is
            // listed alongside the real folder.
            if (namesOf (QXVFolderManager::getPresetFolders()).joinIntoString ("|") != "Linked pack|Pack")
                return 1;
            // Only a link to a plain file is kept, next to the real preset in Sub. The device,
            // dangling and pipe entries are dropped.
            if (namesOf (QXVFolderManager::getPresetsForFolder (pack)).joinIntoString ("|") != "linked.xml|plain.xml")
                return 2;
            // Sub is the only folder below the pack: "loop a", "loop b" and "out" are folder links
            // and are not walked.
            if (namesOf (QXVFolderManager::getFoldersBelow (pack)).joinIntoString ("|") != "Sub")
                return 3;
            // Inside the linked pack the walk does go on, listing both files of the outside
            // folder.
            if (namesOf (QXVFolderManager::getPresetsForFolder (presets.getChildFile ("Linked pack"))).joinIntoString ("|") != "far.xml|linked target.xml")
                return 4;
        }
        return 0;
    });
    // If the walk hangs, the 20-second alarm kills the child, so it does not exit normally.
    ASSERT_TRUE (WIFEXITED (status)) << "the listing hung or crashed";
    ASSERT_EQ (WEXITSTATUS (status), 0) << "listing " << WEXITSTATUS (status) << " is wrong";

    // Each entry skipped is named once, however often it was listed.
    const auto lines = readLogLines();
    // The child wrote to the same log file, so the parent sees its reports here.
    for (const auto* name : { "zero.xml", "dangling.xml", "Sub/pipe.xml" })
        EXPECT_EQ (countLogLinesWithText (lines, "Skipped, not a regular file: " + pack.getChildFile (name).getFullPathName().toStdString()), 1) << name;
    for (const auto* name : { "Sub/loop a", "Sub/loop b", "out" })
        EXPECT_EQ (countLogLinesWithText (lines, "Folder link not followed: " + pack.getChildFile (name).getFullPathName().toStdString()), 1) << name;
    // The outside folder lies beyond the support folder that TearDown removes, so it is cleared
    // here.
    outside.deleteRecursively();
}
