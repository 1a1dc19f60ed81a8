// The save button's failures as the user meets them in the real editor: a press, a name typed into
// the dialog, and the card that names the cause.

#include "PopupFixture.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVSafeFileWriter.h"
#include "support/FileDialogsStandIn.h"
#include "ui/views/QXVTopBarSaveButton.h"

#include <cerrno>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
// Lists every file and folder below the given folder, recursively and without following symlinks,
// as relative path plus size. A new, missing or resized entry therefore makes two lists differ.
juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.add (file.getRelativePathFrom (folder) + " " + juce::String (file.getSize()));
    return names;
}
} // namespace

TEST (SaveNotificationCard, ANameTooLongAndAFullDiskAreNamedForWhatTheyAre)
{
    FileDialogsStandIn dialogs;
    PopupPlugin plugin;
    auto* save = findDescendant<QXVTopBarSaveButton> (plugin.editor());
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (save->isShowing());

    // Kept.xml gives the full-disk case an existing file to overwrite. The snapshot below is what
    // every case compares against.
    const auto user = QXVFolderManager::getUserSubPresetsFolder (save->mSubPresetGroupName);
    ASSERT_TRUE (QXVSafeFileWriter::replaceFileWithText (user.getChildFile ("Kept.xml"), "<Kept/>") == QXVSafeFileWriter::Result::Ok);
    const auto before = entriesOf (QXVFolderManager::getSubPresetsRootFolder());
    // The expected body quotes this number, so the message is checked against the folder's real
    // name limit from pathconf, minus 4.
    const auto longest = ::pathconf (user.getFullPathName().toRawUTF8(), _PC_NAME_MAX) - 4;

    struct Case
    {
        const char* label;
        juce::String name;
        int writeError;
        juce::String title, body, snapshot;
    };
    // The 20-character phrase repeated 15 times gives 300 characters, with write error 0 so
    // nothing is injected. The full-disk case reuses Kept.xml with ENOSPC injected.
    const Case cases[] = {
        { "a name of 300 characters", juce::String::repeatedString ("A name far too long ", 15), 0, "Preset name too long",
          "Preset names cannot be longer than " + juce::String ((juce::int64) longest)
              + " characters (fewer with accented letters or other scripts). Shorten the name, and try again.",
          "popup-preset-name-too-long" },
        { "a full disk", "Kept.xml", ENOSPC, "Disk full",
          "Free some space on the disk, and try again.", "popup-disk-full" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        plugin.click (*save);
        ASSERT_TRUE (dialogs.isOpen()) << "the press opens the save dialog";
        // The error is set just before the dialog's choice and cleared after pumping. It applies
        // to the write that the choice starts and does not leak into the next case.
        QXVSafeFileWriter::injectWriteError (c.writeError);
        ASSERT_TRUE (dialogs.choose (user.getChildFile (c.name)));
        pumpMessages (50);
        QXVSafeFileWriter::injectWriteError (0);

        auto* card = plugin.shownCard();
        ASSERT_NE (card, nullptr) << "the popup opens on the card";
        EXPECT_EQ (card->getTitle(), c.title);
        EXPECT_EQ (card->getBody(), c.body);
        EXPECT_EQ (plugin.issues().getNumIssues(), 1);
        writeSnapshot (renderComponent (plugin.editor()), c.snapshot);
        // Equal listings show that no new or partial file appeared and that Kept.xml kept its
        // size.
        EXPECT_EQ (entriesOf (QXVFolderManager::getSubPresetsRootFolder()), before) << "nothing written, the old file kept";

        auto* dismiss = plugin.button (*card, "Dismiss");
        ASSERT_NE (dismiss, nullptr);
        plugin.click (*dismiss);
        // Dismissing brings the count back to zero, so the next case starts with no issue and its
        // count of 1 is its own.
        EXPECT_EQ (plugin.issues().getNumIssues(), 0);
    }
}
