// The two gates every file passes: the writer, which names why a write failed, flushes a file before
// its rename and its folder after, and never writes through a link; and the reader, which opens
// nothing that is no plain file. Permission cases run in a child that drops to an unprivileged
// user, the full disk in a child with a tiny file system of its own.
#include "DiskTestHelpers.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVRegularFileReader.h"
#include "frame/QXVSafeFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <set>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orbitone::test::disk;
using Result = QXVSafeFileWriter::Result;

namespace
{
// Exit code from the full-disk child when it cannot set up its own small file system. It is kept
// apart from 77 and from the test's own codes 1 to 4.
constexpr int CANNOT_MOUNT = 78;

// The whole support tree, which the before-and-after snapshots compare.
juce::File supportRoot() { return QXVFolderManager::getRootFolder(); }
// A folder in the temporary home beyond the support tree, used as the target of planted links.
// Anything that shows up there was written through a link.
juce::File outside() { return orbitone::test::getTemporaryHome().getChildFile ("Outside"); }

// Every entry of a folder, links not followed, with its bytes (a link: where it points).
std::map<juce::String, juce::String> entriesOf (const juce::File& folder)
{
    // Keyed by full path and holding contents, so comparing two snapshots catches any entry added,
    // removed or rewritten anywhere below.
    std::map<juce::String, juce::String> entries;
    // FollowSymlinks::no records a link as "-> target" instead of walking into it, so a snapshot
    // never reaches outside the folder it was asked for.
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries[file.getFullPathName()] = file.isSymbolicLink() ? "-> " + file.getLinkedTarget().getFullPathName() : file.loadFileAsString();
    return entries;
}

void plantLink (const juce::File& link, const juce::File& target)
{
    // The link is created at `link` and points to `target`. A failure stops only this helper,
    // through the assertion.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// The writer's injected error and step observer are static state shared by every test, so TearDown
// resets both. Otherwise a later test would fail in ways it never asked for.
class FileGates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeSupportFolder();
        outside().deleteRecursively();
        ASSERT_TRUE (outside().createDirectory());
        folder = QXVFolderManager::getAppFolder().getChildFile ("Gates");
        // The test folder is made through the writer itself, so every test starts with a folder
        // the writer has already accepted.
        ASSERT_EQ (QXVSafeFileWriter::createFolder (folder), Result::Ok);
    }

    void TearDown() override
    {
        QXVSafeFileWriter::injectWriteError (0);
        QXVSafeFileWriter::setStepObserver (nullptr);
        removeSupportFolder();
        outside().deleteRecursively();
    }

    // The Gates folder below the app folder, made fresh in each SetUp.
    juce::File folder;
};
} // namespace

TEST_F (FileGates, AFailedWriteIsNamedForTheErrorItMetAndChangesNothing)
{
    const auto kept = folder.getChildFile ("Kept.txt");
    // Kept.txt holds "old", so each failed replacement below can be checked for leaving it
    // untouched.
    ASSERT_EQ (QXVSafeFileWriter::replaceFileWithText (kept, "old"), Result::Ok);
    // pathconf gives the longest name this file system takes, in bytes. For a limit of 255, the
    // cases below use names of 256 and 255 bytes.
    const auto limit = (int) ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GT (limit, 64);
    ASSERT_TRUE (outside().getChildFile ("Level").createDirectory());
    // Level looks like a folder inside the test folder but leads to outside/Level, so a write
    // below it would land beyond the support tree.
    plantLink (folder.getChildFile ("Level"), outside().getChildFile ("Level"));

    struct Case
    {
        const char* label;
        juce::File target;
        int injectedError;
        Result expected;
    };
    const auto umlaut = juce::String::fromUTF8 ("\xc3\xa4");
    // An injected error of 0 means the failure must come from the target path itself. Both ENOSPC
    // and EDQUOT map to NoSpace, and EIO falls into the general Failed.
    const Case cases[] = {
        { "a full disk", kept, ENOSPC, Result::NoSpace },
        { "a full quota", kept, EDQUOT, Result::NoSpace },
        { "no permission", kept, EACCES, Result::PermissionDenied },
        { "a device error", kept, EIO, Result::Failed },
        { "a name one byte over the limit", folder.getChildFile (juce::String::repeatedString ("n", limit + 1)), 0, Result::NameTooLong },
        { "a name over the limit in bytes, not in letters", folder.getChildFile (juce::String::repeatedString (umlaut, limit / 2 + 1)), 0,
          Result::NameTooLong },
        { "a link at a folder's name", folder.getChildFile ("Level").getChildFile ("New.txt"), 0, Result::LinkRefused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = entriesOf (supportRoot());
        QXVSafeFileWriter::injectWriteError (c.injectedError);
        EXPECT_EQ (QXVSafeFileWriter::replaceFileWithText (c.target, "new"), c.expected);
        // The fresh file has nothing wrong with its own name, so it fails only when an error is
        // injected, and then with the same result.
        EXPECT_EQ (QXVSafeFileWriter::writeNewFile (folder.getChildFile ("Fresh.txt"), "new", 3),
                   c.injectedError != 0 ? c.expected : Result::Ok);
        QXVSafeFileWriter::injectWriteError (0);
        // Fresh.txt is removed again so that a successful write does not show up as a change in
        // the snapshot.
        folder.getChildFile ("Fresh.txt").deleteFile();
        EXPECT_TRUE (entriesOf (supportRoot()) == before) << "the old file kept, no temporary file left";
    }
    // Only the Level folder may be there: nothing was created through the link.
    EXPECT_TRUE (entriesOf (outside()).size() == 1) << "nothing written where the link points";

    // The longest name the disk takes is written: the temporary name beside it is made to fit.
    const auto longest = folder.getChildFile (juce::String::repeatedString ("n", limit));
    // A name exactly at the limit still succeeds, so the writer's temporary name beside it never
    // exceeds the limit either.
    EXPECT_EQ (QXVSafeFileWriter::replaceFileWithText (longest, "longest"), Result::Ok);
    EXPECT_EQ (longest.loadFileAsString(), "longest");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3) << "Kept.txt, Level and the longest name";
}

TEST_F (FileGates, EveryFileRenamedIntoPlaceIsFlushedFirstAndItsFolderAfter)
{
    std::vector<std::pair<juce::String, juce::String>> steps;
    // Records each step the writer reports, with the name it acted on, in call order.
    QXVSafeFileWriter::setStepObserver ([&steps] (const juce::String& step, const juce::String& name) { steps.emplace_back (step, name); });
    const auto target = folder.getChildFile ("Target.txt");

    struct Case
    {
        const char* label;
        std::function<Result()> write;
        const char* placing; // the step that puts the file in place
        juce::String flushedFirst; // the name flushed before it; empty: the temporary file, hidden
    };
    // The cases run in order and share Target.txt: the pending file writes "three" into it, and
    // renameInFolder then moves it to Moved.txt.
    const Case cases[] = {
        { "replaceFile over nothing", [&] { return QXVSafeFileWriter::replaceFileWithText (target, "one"); }, "rename", {} },
        { "replaceFile over a file", [&] { return QXVSafeFileWriter::replaceFileWithText (target, "two"); }, "rename", {} },
        { "writeNewFile", [&] { return QXVSafeFileWriter::writeNewFile (folder.getChildFile ("New.txt"), "n", 1); }, "link", {} },
        { "a pending file with its own temporary name",
          [&] {
              QXVSafeFileWriter::PendingFile file (target, "Target.txt.0001.partial");
              file.write ("three", 5);
              return file.commit();
          },
          "rename", "Target.txt.0001.partial" },
        { "renameInFolder", [&] { return QXVSafeFileWriter::renameInFolder (target, folder.getChildFile ("Moved.txt")); }, "rename",
          "Target.txt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        steps.clear();
        ASSERT_EQ (c.write(), Result::Ok);
        // Exactly three steps per write: flush the file's bytes, put it in place, then flush the
        // folder, in that order.
        ASSERT_EQ (steps.size(), 3u);
        EXPECT_EQ (steps[0].first, "sync file");
        // When no temporary name is given, the file flushed first is the writer's own temporary
        // file, whose name starts with a dot.
        if (c.flushedFirst.isEmpty())
            EXPECT_TRUE (steps[0].second.startsWith (".")) << steps[0].second;
        else
            EXPECT_EQ (steps[0].second, c.flushedFirst);
        EXPECT_EQ (steps[1].first, c.placing);
        EXPECT_EQ (steps[2].first, "sync folder");
        // The folder flush reports the same name as the placing step.
        EXPECT_EQ (steps[2].second, steps[1].second) << "the folder that now holds the name";
    }
    // Moved.txt holding "three" shows the pending file's commit landed in Target.txt before the
    // rename moved it.
    EXPECT_EQ (folder.getChildFile ("Moved.txt").loadFileAsString(), "three");
}

TEST_F (FileGates, ATemporaryNameTakenByALinkOrAPipeIsNeverWrittenThroughNorWaitedOn)
{
    const auto target = folder.getChildFile ("Package.tar.gz");
    ASSERT_EQ (QXVSafeFileWriter::replaceFileWithText (target, "old"), Result::Ok);
    // The dangling link points at a file that does not exist outside, so opening through it with
    // create would make that file there.
    plantLink (folder.getChildFile ("dangling.partial"), outside().getChildFile ("created.txt"));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.partial").getFullPathName().toRawUTF8(), 0600), 0);

    {
        QXVSafeFileWriter::PendingFile file (target, "dangling.partial");
        // Refusal happens at construction, and the result sticks: write returns false and commit
        // returns the same LinkRefused.
        EXPECT_FALSE (file.isOpen());
        EXPECT_EQ (file.getResult(), Result::LinkRefused);
        EXPECT_FALSE (file.write ("new", 3));
        EXPECT_EQ (file.commit(), Result::LinkRefused);
    }
    // Opening a pipe to write waits for a reader: where that could happen, the child is stopped.
    const auto status = runInChildProcess ([&] {
        ::alarm (20);
        QXVSafeFileWriter::PendingFile file (target, "pipe.partial");
        // A pipe at the temporary name reads as AlreadyExists. If opening it blocked waiting for a
        // reader, the 20-second alarm would kill the child instead.
        return ! file.isOpen() && file.getResult() == Result::AlreadyExists && file.commit() == Result::AlreadyExists ? 0 : 1;
    });
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    EXPECT_EQ (target.loadFileAsString(), "old");
    // Still empty: created.txt was never made through the dangling link.
    EXPECT_TRUE (entriesOf (outside()).empty());
    EXPECT_TRUE (folder.getChildFile ("dangling.partial").isSymbolicLink()) << "left as it was";

    // A pending file that is never committed leaves nothing.
    {
        // A pending file destroyed without commit removes its temporary file and leaves the
        // target's bytes as they were.
        QXVSafeFileWriter::PendingFile file (target, "abandoned.partial");
        ASSERT_TRUE (file.isOpen());
        EXPECT_TRUE (file.write ("new", 3));
    }
    EXPECT_FALSE (folder.getChildFile ("abandoned.partial").exists());
    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST_F (FileGates, BelowAChosenFolderNoLinkIsFollowedAndAPipeIsReplaced)
{
    // The chosen folder may itself be a link (the user's own desktop): it is taken as it is.
    const auto chosen = orbitone::test::getTemporaryHome().getChildFile ("Chosen");
    // Chosen is itself a link to outside. Passed as the base folder, it is accepted as it stands.
    plantLink (chosen, outside());
    const auto pipe = chosen.getChildFile ("Shot.png");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // A pipe at the target's name is replaced by a plain file, so the read below returns the bytes
    // instead of waiting on the pipe.
    EXPECT_EQ (QXVSafeFileWriter::replaceFile (pipe, "png", 3, chosen), Result::Ok);
    EXPECT_EQ (pipe.loadFileAsString(), "png");

    // Below it, a link at a level's name is refused, and a folder outside it is refused too.
    const auto elsewhere = orbitone::test::getTemporaryHome().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    plantLink (chosen.getChildFile ("Resaved"), elsewhere);
    // Resaved is a link one level below the chosen folder, so the write is refused before anything
    // reaches Elsewhere.
    EXPECT_EQ (QXVSafeFileWriter::replaceFile (chosen.getChildFile ("Resaved/A/x.xml"), "x", 1, chosen), Result::LinkRefused);
    // The trailing true lets the pending file create the missing Made and A levels under the
    // chosen folder.
    QXVSafeFileWriter::PendingFile deep (chosen.getChildFile ("Made/A/x.xml"), {}, chosen, true);
    ASSERT_TRUE (deep.isOpen()) << "missing levels are made";
    deep.write ("x", 1);
    EXPECT_EQ (deep.commit(), Result::Ok);
    // A target outside the chosen folder fails plainly, and Elsewhere stays empty.
    EXPECT_EQ (QXVSafeFileWriter::replaceFile (elsewhere.getChildFile ("y.xml"), "y", 1, chosen), Result::Failed);
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    ::unlink (chosen.getFullPathName().toRawUTF8());
    // Removing the link on the line above leaves outside's contents in place. Elsewhere lies
    // beyond the support tree, so it is removed here.
    elsewhere.deleteRecursively();
}

// Removals walk to their folder as writes do: a link at a folder's level or at the file's own name
// is refused and left, and nothing where it points goes; in a real folder, links go themselves.
TEST_F (FileGates, RemovalsNeverReachThroughALink)
{
    // Gives a folder a plain file, a hidden file and a subfolder with a file of its own, so each
    // kind of entry is tested.
    const auto fill = [] (const juce::File& place) {
        place.getChildFile ("a.txt").replaceWithText ("a");
        place.getChildFile (".hidden").replaceWithText ("h");
        place.getChildFile ("Sub").createDirectory();
        place.getChildFile ("Sub/in.txt").replaceWithText ("in");
    };
    fill (outside());
    const auto outsideBefore = entriesOf (outside());
    // removeFilesIn keeps each name for which the predicate returns true, so this keeps none.
    const auto keepNothing = [] (const juce::String&) { return false; };

    // A link at the folder's own name, and at a level above it.
    const auto linked = folder.getChildFile ("Linked");
    plantLink (linked, outside());
    const auto levelLink = folder.getChildFile ("Level");
    plantLink (levelLink, outside());
    struct Case
    {
        const char* name;
        juce::File target;
    };
    // Each target reaches outside through a link: at the folder's name, at a level above it, or at
    // the target itself.
    const Case refused[] = {
        { "file in a linked folder", linked.getChildFile ("a.txt") },
        { "hidden file in a linked folder", linked.getChildFile (".hidden") },
        { "file below a linked level", levelLink.getChildFile ("Sub/in.txt") },
        { "link at the file's name", linked },
    };
    for (const auto& c : refused)
        EXPECT_EQ (QXVSafeFileWriter::removeFile (c.target), Result::LinkRefused) << c.name;
    EXPECT_EQ (QXVSafeFileWriter::removeFilesIn (linked, keepNothing), Result::LinkRefused);
    EXPECT_EQ (QXVSafeFileWriter::removeFilesIn (levelLink.getChildFile ("Sub"), keepNothing), Result::LinkRefused);
    // Compared against the snapshot taken before, nothing outside was removed or changed.
    EXPECT_EQ (entriesOf (outside()), outsideBefore);
    EXPECT_TRUE (linked.isSymbolicLink() && levelLink.isSymbolicLink()) << "the links are left as they were";

    // A real folder: plain and hidden files go, and links go themselves (their targets stay);
    // folders, links to folders and the kept names stay.
    const auto real = folder.getChildFile ("Real");
    ASSERT_TRUE (real.createDirectory());
    fill (real);
    real.getChildFile ("kept.bin").replaceWithText ("kept");
    real.getChildFile ("KEPT.txt").replaceWithText ("kept too");
    plantLink (real.getChildFile ("to-file"), outside().getChildFile ("a.txt"));
    plantLink (real.getChildFile ("to-folder"), outside().getChildFile ("Sub"));
    plantLink (real.getChildFile ("dangling"), outside().getChildFile ("not there"));
    ASSERT_EQ (::mkfifo (real.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    // The match ignores case, so both kept.bin and KEPT.txt stay.
    EXPECT_EQ (QXVSafeFileWriter::removeFilesIn (real, [] (const juce::String& name) { return name.startsWithIgnoreCase ("kept"); }),
               Result::Ok);
    std::set<juce::String> left;
    for (const auto& [path, bytes] : entriesOf (real))
        left.insert (juce::File (path).getRelativePathFrom (real));
    // The removal is not recursive: Sub and its file stay. The link to a folder stays too, while
    // the file link, the dangling link, the pipe and both plain files go.
    EXPECT_EQ (left, (std::set<juce::String> { "KEPT.txt", "Sub", "Sub/in.txt", "kept.bin", "to-folder" }));
    EXPECT_EQ (entriesOf (outside()), outsideBefore);

    // One named file: gone once, then nothing to remove; a folder is no file.
    EXPECT_EQ (QXVSafeFileWriter::removeFile (real.getChildFile ("kept.bin")), Result::Ok);
    EXPECT_FALSE (real.getChildFile ("kept.bin").exists());
    // Removing a name that is already gone, or whose parent is missing, counts as success, so
    // repeated removals are harmless.
    EXPECT_EQ (QXVSafeFileWriter::removeFile (real.getChildFile ("kept.bin")), Result::Ok);
    EXPECT_EQ (QXVSafeFileWriter::removeFile (real.getChildFile ("Missing/x")), Result::Ok);
    // A folder is not a file: removing one fails and leaves its contents.
    EXPECT_EQ (QXVSafeFileWriter::removeFile (real.getChildFile ("Sub")), Result::Failed);
    EXPECT_TRUE (real.getChildFile ("Sub/in.txt").existsAsFile());
}

TEST_F (FileGates, AFullDiskIsNamedAsSuchOnARealFileSystem)
{
    // A 64 KiB file system mounted in a mount namespace of the child's own, over a support folder.
    const auto tiny = folder.getChildFile ("Tiny");
    ASSERT_TRUE (tiny.createDirectory());
    const auto code = runInChildProcess ([&] {
        ::alarm (60);
        const bool isRoot = ::geteuid() == 0;
        // Without root, a new user namespace is needed to gain the right to mount. Making /
        // private and recursive keeps the tmpfs from propagating to the parent's view.
        if (::unshare (isRoot ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0
            || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount ("tmpfs", tiny.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
            return CANNOT_MOUNT;

        const auto file = tiny.getChildFile ("Preset.xml");
        if (QXVSafeFileWriter::replaceFileWithText (file, "small") != Result::Ok)
            return 1;
        // A 256 KiB zeroed block, four times the 64 KiB file system, so both writes must run out
        // of space.
        const juce::MemoryBlock large (256 * 1024, true);
        if (QXVSafeFileWriter::replaceFile (file, large.getData(), large.getSize()) != Result::NoSpace)
            return 2;
        if (QXVSafeFileWriter::writeNewFile (tiny.getChildFile ("New.xml"), large.getData(), large.getSize()) != Result::NoSpace)
            return 3;
        // The old bytes remain, and there is exactly one entry, so no temporary file was left on
        // the full disk.
        if (file.loadFileAsString() != "small" || tiny.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") != 1)
            return 4;
        return 0;
    });
    if (WIFEXITED (code) && WEXITSTATUS (code) == CANNOT_MOUNT)
        GTEST_SKIP() << "no mount namespace with a tmpfs here; the injected full disk of the other tests stands in";
    ASSERT_TRUE (WIFEXITED (code)) << "status " << code;
    EXPECT_EQ (WEXITSTATUS (code), 0) << "1: the small file, 2: the replacement, 3: the new file, 4: what stayed";
}

TEST_F (FileGates, PermissionDeniedIsNamedAsSuchForAnUnprivilegedUser)
{
    const auto code = runAsNobody ([] (const juce::File&) {
        const auto locked = QXVFolderManager::getAppFolder().getChildFile ("Locked");
        if (QXVSafeFileWriter::createFolder (locked) != Result::Ok)
            return 10;
        const auto file = locked.getChildFile ("Kept.txt");
        if (QXVSafeFileWriter::replaceFileWithText (file, "old") != Result::Ok)
            return 11;
        ::chmod (locked.getFullPathName().toRawUTF8(), 0555);
        if (QXVSafeFileWriter::replaceFileWithText (file, "new") != Result::PermissionDenied)
            return 1;
        if (QXVSafeFileWriter::writeNewFile (locked.getChildFile ("New.txt"), "n", 1) != Result::PermissionDenied)
            return 2;
        if (QXVSafeFileWriter::createFolder (locked.getChildFile ("Below")) != Result::PermissionDenied)
            return 3;
        // Even after three refused writes, the old file must still read "old".
        return file.loadFileAsString() == "old" ? 0 : 4;
    });
    if (code == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "cannot run a child process as an unprivileged user here";
    EXPECT_EQ (code, 0) << "1: the replacement, 2: the new file, 3: the folder, 4: the old file";
}

// The repair is made through a descriptor of the item it checked: a link swapped in at the same
// name meanwhile is never followed. Here the name flips between a read-only file and a link to a
// read-only file outside as fast as the system renames.
TEST_F (FileGates, TheAccessRepairChangesOnlyTheItemItChecked)
{
    const auto code = runAsNobody ([] (const juce::File& home) {
        const auto app = QXVFolderManager::getAppFolder();
        const auto item = app.getChildFile ("Item.txt");
        const auto other = app.getChildFile ("Other.txt");
        // The target lies in the child's home, beyond the support folder, and starts at 0444. Any
        // write bit on it afterwards means a repair went through the link.
        const auto target = home.getChildFile ("Outside.txt");
        if (! item.replaceWithText ("mine") || ! target.replaceWithText ("not mine"))
            return 10;
        if (::symlink (target.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()) != 0)
            return 11;
        ::chmod (target.getFullPathName().toRawUTF8(), 0444);
        // A descriptor to the real item follows it whichever name it has, so fchmod can make it
        // read-only again each round.
        const int mine = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY);

        std::atomic<bool> stop { false };
        std::thread swapper ([&] {
            while (! stop)
                ::renameat2 (AT_FDCWD, item.getFullPathName().toRawUTF8(), AT_FDCWD, other.getFullPathName().toRawUTF8(), RENAME_EXCHANGE);
        });
        for (int i = 0; i < 20000; ++i)
        {
            ::fchmod (mine, 0444);
            QXVFolderManager::verifyReadWriteAccess (item);
        }
        stop = true;
        swapper.join();

        struct stat info {};
        ::stat (target.getFullPathName().toRawUTF8(), &info);
        // Only the permission bits are compared: 0444 means no repair ever reached the file
        // outside.
        return (info.st_mode & 0777) == 0444 ? 0 : 1;
    });
    if (code == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "cannot run a child process as an unprivileged user here";
    EXPECT_EQ (code, 0) << "1: the file outside the support folder was made writable";
}

TEST (RegularFileReader, StreamsOnlyPlainFilesAndNeverPastTheirLengthAtOpening)
{
    const auto folder = orbitone::test::getTemporaryHome().getChildFile ("Reader");
    ASSERT_TRUE (folder.createDirectory());
    const auto pipe = folder.getChildFile ("pipe");
    const auto zero = folder.getChildFile ("zero");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    // Opening the pipe for reading would wait for a writer: the child is stopped if it does.
    const auto status = runInChildProcess ([&] {
        ::alarm (20);
        // The pipe, the link to /dev/zero and the folder must all be refused without being opened
        // for reading, each with NotRegularFile.
        for (const auto& file : { pipe, zero, folder })
        {
            QXVRegularFileReader::Result result;
            if (QXVRegularFileReader::openStream (file, 1 << 20, result) != nullptr || result != QXVRegularFileReader::Result::NotRegularFile)
                return 1;
        }
        return 0;
    });
    ASSERT_TRUE (WIFEXITED (status)) << "the reader waited on the pipe or read the device for ever";
    EXPECT_EQ (WEXITSTATUS (status), 0);

    const auto file = folder.getChildFile ("growing.log");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    QXVRegularFileReader::Result result;
    // 10 bytes against a limit of 9 is TooLarge, while a limit of 10 opens, so a length equal to
    // the limit is accepted.
    EXPECT_EQ (QXVRegularFileReader::openStream (file, 9, result), nullptr);
    EXPECT_EQ (result, QXVRegularFileReader::Result::TooLarge);
    auto stream = QXVRegularFileReader::openStream (file, 10, result);
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (file.appendText ("more that came later"));
    // The length is fixed when the stream opens: the appended text does not extend it, so reading
    // from 6 returns the four bytes "6789" and then stops.
    EXPECT_EQ (stream->getTotalLength(), 10);
    EXPECT_TRUE (stream->setPosition (6));
    EXPECT_EQ (stream->readEntireStreamAsString(), "6789");
    EXPECT_TRUE (stream->isExhausted());
    folder.deleteRecursively();
}
