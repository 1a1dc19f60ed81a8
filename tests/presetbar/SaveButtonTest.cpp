#include "PresetBarFixture.h"
#include "support/FileDialogsStandIn.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"
#include "support/UnprivilegedChild.h"

#include "frame/QXVSafeFileWriter.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVYesNo.h"
#include "ui/views/QXVTopBarSaveButton.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbitone::test;
using namespace orbitone::test::presetbar;

namespace
{
// Name of the environment variable handed to the child; becomeUserNamedIn reads the same name, so
// both sides must use this one constant.
constexpr const char* CHILD_USER = "ORBITONE_TEST_SAVE_AS_USER";

// Root reads every folder, so the refusal of a folder without read access is tried in a fresh copy
// of this program that runs as an unprivileged user. Returns the child's wait status.
int saveWithoutAccessAsUnprivilegedUser() { return orbitone::test::runAsUnprivilegedChild (CHILD_USER, "SaveButtonAsUnprivilegedUser.*"); }

// Set to 1 in the child's environment; AReadOnlyDiskIsNamedAsSuch tests for it to know it is the
// child side.
constexpr const char* READ_ONLY_CHILD = "ORBITONE_TEST_READ_ONLY_CHILD";
// Exit code that the parent reads as a skip rather than a failure.
constexpr int CANNOT_ENTER_NAMESPACE = 77;

// Runs the tests matching the filter in a fresh copy of this program inside a user and mount
// namespace of its own (unshare -rm), with the variable set. Returns the child's wait status; it
// exits with CANNOT_ENTER_NAMESPACE when the namespace cannot be made.
int runInOwnMountNamespace (const char* variable, const char* gtestFilter)
{
    // Probe first: fork and run "unshare -rm true". Only when that exits with 0 is the real child
    // started, so a machine that forbids user namespaces ends in a skip and not in a failed test.
    const pid_t probe = ::fork();
    if (probe == 0)
    {
        // Silences stderr so the refusal message from unshare does not clutter the test log. If
        // exec fails, exit code 127 makes the probe count as failed.
        const int quiet = ::open ("/dev/null", O_WRONLY);
        ::dup2 (quiet, 2);
        ::execlp ("unshare", "unshare", "-rm", "true", (char*) nullptr);
        ::_exit (127);
    }
    int status = 0;
    ::waitpid (probe, &status, 0);
    // A probe killed by a signal counts as failed as well, because WIFEXITED is false for it.
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return CANNOT_ENTER_NAMESPACE << 8;
    return orbitone::test::runThisProgramAgain (std::string (variable) + "=1", gtestFilter, { "unshare", "-rm" });
}

class SaveButton : public PresetBar
{
protected:
    // The base SetUp must come first, since makeBar needs the processor and panel it creates. The
    // bar is kept as a pointer and is not owned here.
    void SetUp() override
    {
        PresetBar::SetUp();
        bar = &makeBar();
        show();
    }

    // Injected write errors and the 0300 mode are reset here and not only at the end of each row,
    // because an ASSERT that fails mid-row returns before the row's own reset. A folder left
    // unreadable would also block deleting it.
    void TearDown() override
    {
        QXVSafeFileWriter::injectWriteError (0);
        ::chmod (userFolder().getFullPathName().toRawUTF8(), 0755);
        elsewhere().deleteRecursively();
        PresetBar::TearDown();
    }

    static juce::File userFolder() { return QXVFolderManager::getUserSubPresetsFolder (GROUP); }
    static juce::File elsewhere() { return getTemporaryHome().getChildFile ("Elsewhere"); }
    // What the file system holding the user folder takes for a name, less the extension.
    static long longestName() { return ::pathconf (userFolder().getFullPathName().toRawUTF8(), _PC_NAME_MAX) - 4; }

    // Presses the save button and gives the dialog the answer; an empty file cancels.
    void saveAs (const QXVFileDialogs::Answer& answer)
    {
        // Counts requests before the press, so the check holds whatever earlier presses in the
        // same test did. The ASSERTs leave only this helper, not the calling test.
        const auto asked = dialogs.getRequests().size();
        click (*bar->mSaveButton);
        ASSERT_EQ (dialogs.getRequests().size(), asked + 1) << "the press opens the dialog";
        ASSERT_TRUE (dialogs.choose (answer));
        // The save finishes on the message loop, so it is pumped before any result is read.
        pumpMessages (20);
    }

    // Every file of the sub-preset tree and of the folder outside it, hidden ones included, with its bytes.
    static std::map<juce::String, juce::MemoryBlock> filesOnDisk()
    {
        // Keyed by full path: comparing two snapshots catches a file added, removed or changed in
        // a single byte. Links are listed but not followed.
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto& folder : { QXVFolderManager::getSubPresetsRootFolder(), elsewhere() })
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                files[file.getFullPathName()] = bytes;
            }
        return files;
    }

    // Titles are returned in queue order, so a comparison with a one-element array also proves
    // that exactly one notification was queued.
    juce::StringArray queuedTitles()
    {
        juce::StringArray titles;
        for (const auto& issue : processor->getActionableIssueManager()->getAllIssues())
            titles.add (issue->getMessageToUser());
        return titles;
    }

    // Each row of the refusal table starts from an empty queue, so its expected title is the only
    // one.
    void clearQueue()
    {
        auto* issues = processor->getActionableIssueManager();
        for (const auto& issue : issues->getAllIssues())
            issues->popActionableIssue (issue);
    }

    QXVEffectPanelPresetBar* bar = nullptr;
    FileDialogsStandIn dialogs;
};
} // namespace

// A successful save into the "User" folder: checks the dialog request, the exact bytes of the
// file, its XML content and every side effect.
TEST_F (SaveButton, SavesTheSoundIntoTheUserFolderWithItsMetaInWindowsLineEnds)
{
    MessageLog log (processor.get(), { "SUB_PRESET_SAVED" });
    saveAs (userFolder().getChildFile ("My Sound.xml"));

    const auto& request = dialogs.getRequests().front();
    EXPECT_EQ (request.title, "Save preset");
    EXPECT_EQ (request.initialLocation, userFolder());
    EXPECT_EQ (request.filePatterns, "*.xml");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);

    const auto file = userFolder().getChildFile ("My Sound.xml");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* raw = static_cast<const char*> (bytes.getData());
    ASSERT_GT (bytes.getSize(), 3u);
    // A UTF-8 byte-order mark would start with 0xEF. The first byte must therefore be the "<" of
    // the declaration that follows.
    EXPECT_NE ((juce::uint8) raw[0], 0xEF) << "no byte-order mark";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw, (int) bytes.getSize()));
    const auto text = juce::String::fromUTF8 (raw, (int) bytes.getSize());
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    int lineEnds = 0;
    // Counts LF characters and requires a CR before each one. More than five line ends shows that
    // the whole document was written, not just its header.
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
        {
            ++lineEnds;
            EXPECT_EQ (text[i - 1], '\r') << "every line ends with CR LF, at " << i;
        }
    EXPECT_GT (lineEnds, 5);

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "QXVOrbitoneNode");
    const auto* meta = document->getChildByName ("Meta");
    ASSERT_NE (meta, nullptr);
    EXPECT_EQ (meta->getStringAttribute ("PRODUCT_ID"), "orbitone");
    EXPECT_EQ (meta->getStringAttribute ("VERSION"), "1.2.0");
    ASSERT_NE (document->getChildByName ("Node_Properties"), nullptr);
    EXPECT_EQ (document->getChildByName ("Node_Properties")->getStringAttribute ("SubPresetName"), "My Sound");
    EXPECT_NE (document->getChildByName ("Parameters"), nullptr);

    EXPECT_EQ (log.received, juce::StringArray ({ "SUB_PRESET_SAVED" }));
    // The payload of the saved message is the product name as written here, while PRODUCT_ID in
    // the file is the lower-case form.
    EXPECT_EQ (log.firstPayloads[0], juce::var ("Orbitone"));
    EXPECT_EQ (processor->analytics.subPresetSaves.load(), 1);
    EXPECT_EQ (subPresetName(), "My Sound");
    EXPECT_EQ (bar->mPresetNameButton->getButtonText(), "My Sound");
    EXPECT_TRUE (queuedTitles().isEmpty());
    // Exactly one entry in the folder proves that the temporary file used while writing was
    // renamed or removed.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file stays behind";
}

// Every row must leave the shown name "Kept", the files on disk byte for byte, the message log and
// the save counter untouched. Only the queued notification differs from row to row.
TEST_F (SaveButton, RefusedOrFailedSavesKeepTheNameAndTheFilesAndPostNothing)
{
    writeSubPreset ("User/Old.xml");
    const auto oldFile = userFolder().getChildFile ("Old.xml");
    setSubPresetName ("Kept");
    // Posted before the log starts listening, so the log must stay empty unless a row itself loads
    // or saves something.
    processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_LOAD_FINISHED", GROUP);
    MessageLog log (processor.get(), { "SUB_PRESET_SAVED", "SUB_PRESET_LOAD_FINISHED" });

    // One refused or failed save. An empty title expects no notification; an empty message skips
    // the text check.
    struct Row
    {
        const char* label;
        QXVFileDialogs::Answer answer;
        juce::String title;      // the notification queued; empty: none
        juce::String message;    // its text, when the row checks it
        bool withoutAccess = false;
        int writeError = 0; // the error every write meets, as a full disk or a failing device
    };
    const auto group = QXVFolderManager::getSubPresetsFolder (GROUP);
    // Rows in this order share the folders "Sub" and "New"; nothing a row writes may stay behind
    // for the next.
    const Row rows[] = {
        { "the group's folder", group.getChildFile ("Mine.xml"), "Invalid preset location",
          "Please select a valid location such as the \"User\" folder." },
        { "a folder outside the root", elsewhere().getChildFile ("Deep/User/Mine.xml"), "Invalid preset location", {} },
        { "a folder whose case differs from the root's", juce::File (group.getParentDirectory().getFullPathName().toUpperCase()).getChildFile ("Orbitone/User/Mine.xml"),
          "Invalid preset location", {} },
        { "forbidden characters, listed in list order", userFolder().getChildFile ("a?b:c.xml"), "Incompatible preset name",
          "Preset names cannot contain \":?\"" },
        { "a forbidden name in a folder typed into the dialog", group.getChildFile ("New/a?.xml"), "Incompatible preset name",
          "Preset names cannot contain \"?\"" },
        // A name typed with "/" in it is a name's fault too, not a folder to look for.
        { "a slash", { userFolder(), "a/b.xml" }, "Incompatible preset name", "Preset names cannot contain \"/\"" },
        { "a slash and a colon", { userFolder(), "x/y:z.xml" }, "Incompatible preset name", "Preset names cannot contain \":/\"" },
        { "a slash leading out of the folder", { userFolder(), "../Out.xml" }, "Incompatible preset name", {} },
        { "a slash below a folder that exists", { userFolder(), "Sub/Mine.xml" }, "Incompatible preset name", {} },
        { "blanks", userFolder().getChildFile ("   .xml"), "Empty preset name", "Enter a name for your preset, and try again." },
        { "blanks without the extension", userFolder().getChildFile ("   "), "Empty preset name", {} },
        { "no access", userFolder().getChildFile ("Mine.xml"), "Incorrect folder permissions", {}, true },
        { "cancelled", juce::File(), {}, {} },
        { "a full disk under an old file", oldFile, "Disk full",
          "Free some space on the disk, and try again.", false, ENOSPC },
        { "a full quota for a new file", userFolder().getChildFile ("New.xml"), "Disk full", {}, false, EDQUOT },
        { "a device error", userFolder().getChildFile ("New.xml"), "Preset not saved",
          "\"New.xml\" could not be written to the disk. Please try again.", false, EIO },
        { "a disk turned read-only under the write", oldFile, "Preset not saved",
          "The preset folder is on a read-only disk. Make the disk writable, and try again.", false, EROFS },
        { "a name too long for a file", userFolder().getChildFile (juce::String::repeatedString ("n", 300) + ".xml"), "Preset name too long",
          "Preset names cannot be longer than " + juce::String (longestName())
              + " characters (fewer with accented letters or other scripts). Shorten the name, and try again." },
        { "a name of 126 letters too long in bytes", userFolder().getChildFile (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 126)),
          "Preset name too long", {} },
    };

    // Created so that the "Sub/Mine.xml" row proves a slash is refused even when the folder it
    // would name exists.
    ASSERT_TRUE (userFolder().getChildFile ("Sub").createDirectory());
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Running as root, the mode 0300 would not stop reading, so this row runs in an
        // unprivileged child. The `continue` skips the checks below, which belong to the child.
        if (row.withoutAccess && ::geteuid() == 0)
        {
            const auto status = saveWithoutAccessAsUnprivilegedUser();
            if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_DROP_PRIVILEGES)
                std::cout << "[ SKIPPED  ] the no-access row: root reads any folder, and no unprivileged user is available\n";
            else
                EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the unprivileged save, status " << status;
            continue;
        }
        const auto before = filesOnDisk();
        clearQueue();
        if (row.withoutAccess)
        {
            // Mode 0300 allows writing and entering but not listing the folder.
            ASSERT_EQ (::chmod (userFolder().getFullPathName().toRawUTF8(), 0300), 0);
        }
        QXVSafeFileWriter::injectWriteError (row.writeError);

        saveAs (row.answer);

        // Reset before filesOnDisk, which needs to read the folder and may load files, and before
        // the next row, which sets its own error.
        QXVSafeFileWriter::injectWriteError (0);
        ::chmod (userFolder().getFullPathName().toRawUTF8(), 0755);

        EXPECT_EQ (queuedTitles(), row.title.isEmpty() ? juce::StringArray() : juce::StringArray (row.title));
        // Checks the text only when the row gives one and something was queued, so front() is
        // never called on an empty list.
        if (row.message.isNotEmpty() && ! queuedTitles().isEmpty())
        {
            EXPECT_EQ (processor->getActionableIssueManager()->getAllIssues().front()->getSubMessageToUser(), row.message);
        }
        EXPECT_TRUE (filesOnDisk() == before) << "nothing written, the old file kept byte for byte";
        EXPECT_EQ (subPresetName(), "Kept");
        EXPECT_EQ (bar->mPresetNameButton->getButtonText(), "Kept");
        EXPECT_TRUE (log.received.isEmpty());
        EXPECT_EQ (processor->analytics.subPresetSaves.load(), 0);
    }
    // The refused saves outside the root and into "New" must not create the folders they name.
    EXPECT_FALSE (elsewhere().exists());
    EXPECT_FALSE (group.getChildFile ("New").exists()) << "a refused save leaves no folder behind";
}

TEST_F (SaveButton, TheLongestNameTheDiskTakesSavesAndOneByteMoreIsRefused)
{
    // Guards against a failed pathconf, which would leave a negative or tiny length.
    ASSERT_GT (longestName(), 8);
    for (const auto extra : { 0, 1 })
    {
        SCOPED_TRACE (extra);
        // With extra 0 the file name is exactly the limit, e.g. 251 letters plus ".xml" is 255.
        // With extra 1 it is 256 and must be refused.
        const auto name = juce::String::repeatedString ("n", (int) longestName() + extra);
        saveAs (userFolder().getChildFile (name + ".xml"));
        const auto saved = userFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        if (extra == 0)
        {
            ASSERT_EQ (saved.size(), 1) << "the file, and no temporary file left";
            EXPECT_EQ (saved[0].getFileName(), name + ".xml");
            EXPECT_TRUE (queuedTitles().isEmpty());
            EXPECT_EQ (subPresetName(), name);
            // Deleted so that the refusal in the second pass can be checked by an empty folder.
            saved[0].deleteFile();
        }
        else
        {
            EXPECT_TRUE (saved.isEmpty());
            EXPECT_EQ (queuedTitles(), juce::StringArray ("Preset name too long"));
        }
    }
}

TEST_F (SaveButton, LinksPlantedInTheUserFolderLeadNothingOutsideIt)
{
    ASSERT_TRUE (elsewhere().createDirectory());
    // An ASSERT inside the lambda only ends the lambda, so a failed symlink shows as a failure but
    // the test goes on.
    const auto plant = [] (const juce::File& link, const juce::File& target) {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    };
    // Where the save once put its temporary file, a name anybody could foresee.
    plant (userFolder().getChildFile (".Linked.xml.saving"), elsewhere().getChildFile ("temporary.xml"));
    // A link that takes the place of the chosen file itself. The save must refuse it instead of
    // writing through it.
    plant (userFolder().getChildFile ("Own.xml"), elsewhere().getChildFile ("own.xml"));

    saveAs (userFolder().getChildFile ("Linked.xml"));
    EXPECT_TRUE (queuedTitles().isEmpty());
    EXPECT_TRUE (userFolder().getChildFile ("Linked.xml").existsAsFile());
    // The save used some other temporary name and neither followed nor removed this link.
    EXPECT_TRUE (userFolder().getChildFile (".Linked.xml.saving").isSymbolicLink()) << "left as it was";

    saveAs (userFolder().getChildFile ("Own.xml"));
    EXPECT_EQ (queuedTitles(), juce::StringArray ("Preset not saved"));
    EXPECT_TRUE (userFolder().getChildFile ("Own.xml").isSymbolicLink());
    clearQueue();

    // The whole "User" folder a link to a folder elsewhere.
    const auto user = userFolder();
    // The "User" folder is replaced by a link to a folder under elsewhere(), so a save through it
    // would land outside the tree.
    ASSERT_TRUE (user.deleteRecursively());
    const auto otherUser = elsewhere().getChildFile ("User");
    ASSERT_TRUE (otherUser.createDirectory());
    plant (user, otherUser);
    saveAs (user.getChildFile ("Through.xml"));
    EXPECT_EQ (queuedTitles(), juce::StringArray ("Preset not saved"));
    // The refused save keeps the name given by the first, successful save of "Linked".
    EXPECT_EQ (subPresetName(), "Linked");

    // Not following links, any file found here was written directly into the targets, which never
    // existed before.
    EXPECT_EQ (elsewhere().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no).size(), 0)
        << "nothing written where a link points";
    ::unlink (user.getFullPathName().toRawUTF8());
}

// A name without an extension gets ".xml" added, is found by the next button, and is overwritten
// only through the dialog's own question.
TEST_F (SaveButton, ANameWithoutTheExtensionSavesWhereNextReachesAndTheDialogAsksBeforeReplacing)
{
    writeSubPreset ("A/a1.xml");
    saveAs (userFolder().getChildFile ("My Sound"));
    const auto saved = userFolder().getChildFile ("My Sound.xml");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (userFolder().getChildFile ("My Sound").exists());
    EXPECT_EQ (processor->analytics.subPresetSaves.load(), 1);

    // Makes the bar believe "a1" in folder A is loaded, so the next press starts from a known
    // place.
    setSubPresetName ("a1");
    processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_LOAD_FINISHED", GROUP);
    click (*bar->mNextButton);
    EXPECT_EQ (subPresetName(), "My Sound") << "next reaches the saved file";

    // The question before replacing is the dialog's, asked once of the completed name; the button
    // asks nothing more and the notification queue holds no question.
    const auto& request = dialogs.getRequests().back();
    EXPECT_EQ (request.title, "Save preset");
    EXPECT_EQ (request.initialLocation, userFolder());
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    EXPECT_EQ (request.defaultExtension, ".xml");
    EXPECT_EQ (request.replaceQuestionTitle, "Replace preset?");
    EXPECT_EQ (request.owner, bar->mSaveButton.get()) << "the dialog shows in the button's editor and closes with it";

    // Old bytes to tell afterwards whether the second save really replaced the file.
    saved.replaceWithText ("old");
    saveAs (userFolder().getChildFile ("My Sound"));
    // No YesNo issue is queued; the overwrite was allowed by the answer given to the dialog.
    EXPECT_TRUE (processor->getActionableIssueManager()->getIssuesOfType<QXVIssues::YesNo>().empty());
    EXPECT_NE (saved.loadFileAsString(), "old") << "the dialog's answer is the user's yes";
    EXPECT_EQ (processor->analytics.subPresetSaves.load(), 2);
}

TEST_F (SaveButton, AFileWhoseNameIsNotUtf8IsTheFileWritten)
{
    // Names another program wrote in Latin-1: one byte for each accented letter.
    for (const auto& name : { std::string ("B\xe4sse.xml"), std::string ("Caf\xe9 \xdc" "ber.xml") })
    {
        // Non-UTF-8 names are shown in traces through displayNameOf, which is also what the shown
        // name is compared with below.
        SCOPED_TRACE (QXVFileDialogs::displayNameOf (name));
        // Joined as std::string so the path keeps its raw bytes instead of being re-encoded by a
        // juce::String.
        const auto path = userFolder().getFullPathName().toStdString() + "/" + name;
        ASSERT_NO_FATAL_FAILURE (writeFileNamedInRawBytes (path, "old"));
        const auto entriesBefore = userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories);

        const auto asked = dialogs.getRequests().size();
        click (*bar->mSaveButton);
        ASSERT_EQ (dialogs.getRequests().size(), asked + 1);
        // Answered as folder plus raw name, the way the dialog hands over a name it could not
        // decode.
        ASSERT_TRUE (dialogs.choose (QXVFileDialogs::Answer (userFolder(), name)));
        pumpMessages (20);

        struct stat info {};
        ASSERT_EQ (::stat (path.c_str(), &info), 0) << "the picked file is still there";
        EXPECT_GT (info.st_size, 100) << "and holds the preset, not its old bytes";
        // An unchanged count means the file was replaced in place, not written again under a
        // re-encoded name.
        EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), entriesBefore) << "no other file written";
        EXPECT_EQ (subPresetName(), QXVFileDialogs::displayNameOf (name).upToLastOccurrenceOf (".xml", false, true));
    }
    EXPECT_TRUE (queuedTitles().isEmpty());
}

// Tildes and dots in a typed name must reach the file system unchanged, neither expanded to a home
// folder nor resolved to a parent.
TEST_F (SaveButton, ANameIsSavedAsTheNameItIsNeverReadAsAPath)
{
    // A leading tilde is a user's home to a path, and ".." the folder above: in a name, letters.
    for (const auto* name : { "~Pad.xml", "~.xml", "..xml", "~root.xml" })
    {
        SCOPED_TRACE (name);
        saveAs (QXVFileDialogs::Answer (userFolder(), name));
        EXPECT_TRUE (queuedTitles().isEmpty()) << queuedTitles().joinIntoString (", ");
        // Built by joining strings so the check looks at the literal name, right next to the
        // folder.
        const juce::File saved (userFolder().getFullPathName() + "/" + name);
        EXPECT_TRUE (saved.loadFileAsString().contains ("<QXVOrbitoneNode")) << saved.getFullPathName();
        // Drops ".xml": "~.xml" gives "~" and "..xml" gives ".".
        EXPECT_EQ (subPresetName(), juce::String (name).dropLastCharacters (4));
        clearQueue();
    }
    // Four files: each of the four names was stored as its own file in this folder.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFiles), 4);
}

// A disk mounted read-only takes no preset whatever its permissions say (root passes every access
// check): the notification says so, rather than asking to repair a permission or to try again. The
// save runs in a fresh copy of this program in a user and mount namespace of its own, where it may
// mount a read-only file system over the "User" folder.
TEST_F (SaveButton, AReadOnlyDiskIsNamedAsSuch)
{
    // The child side: inside its own mount namespace it may mount a read-only tmpfs over the
    // "User" folder, which hides what was there before.
    if (std::getenv (READ_ONLY_CHILD) != nullptr)
    {
        const auto user = userFolder().getFullPathName();
        ASSERT_EQ (::mount ("orbitone-read-only", user.toRawUTF8(), "tmpfs", MS_RDONLY, nullptr), 0) << std::strerror (errno);
        const auto before = filesOnDisk();
        saveAs (userFolder().getChildFile ("New.xml"));
        EXPECT_EQ (queuedTitles(), juce::StringArray ("Preset not saved"));
        if (! queuedTitles().isEmpty())
            EXPECT_EQ (processor->getActionableIssueManager()->getAllIssues().front()->getSubMessageToUser(),
                       "The preset folder is on a read-only disk. Make the disk writable, and try again.");
        EXPECT_TRUE (filesOnDisk() == before);
        EXPECT_EQ (processor->analytics.subPresetSaves.load(), 0);
        ::umount (user.toRawUTF8());
        return;
    }

    // The parent side: only this test runs in the child, and its status decides pass, failure or
    // skip.
    const int status = runInOwnMountNamespace (READ_ONLY_CHILD, "SaveButton.AReadOnlyDiskIsNamedAsSuch");
    if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_ENTER_NAMESPACE)
        GTEST_SKIP() << "this machine lets no process make a user and mount namespace (unshare -rm)";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the save on a read-only disk, status " << status;
}

TEST_F (SaveButton, AnAnswerAfterTheBarIsGoneDoesNothingAndOutsideSubPresetModeAPressOnlyPosts)
{
    // Opens the dialog, then destroys the window and panel that hold the bar before the answer
    // arrives.
    click (*bar->mSaveButton);
    ASSERT_TRUE (dialogs.isOpen());
    window.reset();
    panel.reset();
    ASSERT_TRUE (dialogs.choose (userFolder().getChildFile ("Late.xml")));
    pumpMessages (20);
    EXPECT_FALSE (userFolder().getChildFile ("Late.xml").exists());

    // A top-bar save button on its own, outside sub-preset mode, with its own window.
    QXVTopBarSaveButton button (processor.get());
    button.setBounds (0, 0, 24, 24);
    TestWindow buttonWindow (button, 24, 24);
    MessageLog log (processor.get(), { "CLOSE_MOD_MATRIX", "SHOW_SAVE_PRESET_VIEW" });
    buttonWindow.click (button, { 12.0f, 12.0f });
    EXPECT_EQ (log.received, juce::StringArray ({ "CLOSE_MOD_MATRIX", "SHOW_SAVE_PRESET_VIEW" }));
    // Still one request from the first press: the top-bar button posts its two messages and opens
    // no dialog.
    EXPECT_EQ (dialogs.getRequests().size(), 1u);
}

// The child side of the no-access row: drops to the user it is given, then saves into a "User"
// folder it may write but not read.
TEST (SaveButtonAsUnprivilegedUser, RefusesAFolderItCannotReadAndKeepsEverything)
{
    // Without the variable set by the parent this test has nothing to do, so any ordinary run
    // skips it.
    if (! becomeUserNamedIn (CHILD_USER))
        GTEST_SKIP() << "runs only as the child of the no-access row";

    // Builds its own processor, panel and bar, since it uses no fixture. The bar is never shown,
    // so the save dialog is launched directly instead of by a click.
    FadeSpyProcessor processor;
    TestPanel panel (&processor, QXVEffectPanelType::FullTopBar);
    QXVEffectPanelPresetBar bar (&processor, &panel, QXVFXGlobalOptionsConfig {});
    FileDialogsStandIn dialogs;
    MessageLog log (&processor, { "SUB_PRESET_SAVED" });
    const auto userFolder = QXVFolderManager::getUserSubPresetsFolder (GROUP);
    // With write and enter rights but no read right, the save must be refused before anything is
    // written.
    ASSERT_EQ (::chmod (userFolder.getFullPathName().toRawUTF8(), 0300), 0);

    bar.mSaveButton->_launchSaveDialog();
    ASSERT_TRUE (dialogs.choose (userFolder.getChildFile ("Mine.xml")));
    pumpMessages (20);
    ::chmod (userFolder.getFullPathName().toRawUTF8(), 0755);

    const auto issues = processor.getActionableIssueManager()->getAllIssues();
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_EQ (issues.front()->getMessageToUser(), "Incorrect folder permissions");
    EXPECT_FALSE (userFolder.getChildFile ("Mine.xml").exists());
    EXPECT_TRUE (userFolder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).isEmpty());
    // The node's name stays at its starting value "DEFAULT", so the refused save changed no state.
    EXPECT_EQ (processor.getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState()[QXVSubPresetActions::SUB_PRESET_NAME].toString(),
               "DEFAULT");
    EXPECT_TRUE (log.received.isEmpty());
    EXPECT_EQ (processor.analytics.subPresetSaves.load(), 0);
}
