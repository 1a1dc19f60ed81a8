// The save dialog the save button opens: a card inside the editor, never a window or a modal
// component of its own. A name typed through the editor's peer is readable on its field, every text
// keeps at least 4.5:1 against what lies behind it, a taken name is asked about once on the card
// (picked in the list or typed without its extension alike), a name listed in Latin-1 is shown as it
// reads and its own file is replaced, and closing the editor takes the dialog with it.

#include "EffectViewEditor.h"
#include "support/HostileFiles.h"
#include "support/UiHarness.h"
#include "frame/QXVFolderManager.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "ui/toolkit/QXVFileDialogPanel.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "frame/QXVSafeFileWriter.h"
#include "ui/views/QXVActionableIssuePanel.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVTopBarSaveButton.h"

#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

using namespace orbitone::test;

namespace
{
// Test harness for the save dialog. It records the user's preset folder and the number of
// top-level windows when it is built, so the tests can later check where the dialog opens and that
// it adds no window of its own.
struct SaveDialog : EffectViewEditor
{
    // This is the folder the dialog is expected to open on, and every preset the tests write or
    // read lies in it.
    juce::File user = QXVFolderManager::getUserSubPresetsFolder ("Orbitone");
    // The count is taken while the harness is built, before any press of the save button. Tests
    // compare against it to prove the dialog adds no desktop component of its own.
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();

    // Two presets of the user's to list.
    SaveDialog()
    {
        // replaceWithText overwrites any earlier copy, so each test starts with both presets
        // holding exactly "<QXVOrbitoneNode/>". Later checks compare against that text to tell
        // whether a file was replaced.
        for (const auto* name : { "DEFAULT.xml", "Bright Lead.xml" })
            user.getChildFile (name).replaceWithText ("<QXVOrbitoneNode/>");
    }

    // The editor's component tree is searched afresh on each call. A null result is how tests see
    // that the dialog has gone.
    QXVFileDialogPanel* dialog() { return findDescendant<QXVFileDialogPanel> (editor()); }

    // Presses the save button: the dialog it opened, or null.
    QXVFileDialogPanel* open()
    {
        // The messages are pumped before the search, so anything the press queued on the message
        // thread has run before the dialog is looked for.
        click (*bar().mSaveButton);
        pumpMessages (50);
        return dialog();
    }

    // The card's listed row with this text, clicked.
    void clickRow (QXVFileDialogPanel& panel, const juce::String& shown)
    {
        // Rows are matched by displayName, which is the text the list shows and not the name on
        // disk. This lets the Latin-1 test find its row by the decoded form.
        const auto& rows = panel.getRows();
        for (int row = 0; row < (int) rows.size(); ++row)
            if (rows[(size_t) row].displayName == shown)
            {
                auto& list = panel.getList();
                // getRowPosition with true gives the row's rectangle relative to the list itself,
                // matching the component the click is aimed at. The click lands on the row's
                // centre.
                host.mouse().click (list, list.getRowPosition (row, true).toFloat().getCentre());
                pumpMessages (20);
                return;
            }
        // FAIL only returns from this helper, so the calling test goes on. That is why callers
        // check the field or the question afterwards.
        FAIL() << "no row shows " << shown;
    }

    // The whole file is read as text, so tests can compare a preset's contents before and after an
    // answer.
    juce::String bytesOf (const juce::File& file) { return file.loadFileAsString(); }

    // Zero means no notification was raised beside the card.
    int queuedIssues() { return (int) processorInterface().getActionableIssueManager()->getAllIssues().size(); }
};
} // namespace

TEST (SaveDialogInTheEditor, OpensInsideTheEditorWithEveryTextReadableAndSavesTheTypedName)
{
    SaveDialog p;
    auto* opened = p.open();
    ASSERT_NE (opened, nullptr) << "the press opens the dialog in the editor";
    auto& panel = *opened;
    // The dialog is expected to be a child of the main view, not of the desktop, so it follows the
    // editor's scale.
    EXPECT_EQ (panel.getParentComponent(), p.editor().getMainView()) << "over the main view, at the editor's scale";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), p.desktopWindows) << "no window of its own";
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing modal that a host's close would wait for";
    EXPECT_EQ (panel.getFolder(), p.user);
    // false asks about the field alone, not about any child of it.
    ASSERT_TRUE (panel.getNameField().hasKeyboardFocus (false)) << "typing goes to the name field";

    p.type ("Warm Pad");
    ASSERT_EQ (panel.getNameField().getText(), "Warm Pad");
    pumpMessages (100);
    // The render happens after the pump, so the typed text and any repaint are in the image. The
    // snapshot is kept on disk for visual checks.
    const auto image = renderComponent (p.editor());
    writeSnapshot (image, "save-dialog");

    // Each text against the background it is drawn on, as shown.
    const auto inEditor = [&p] (juce::Component& component) { return p.inEditor (component); };
    // getCardBounds is an area inside the panel, so getLocalArea converts it into editor
    // coordinates, the coordinates of the rendered image. The controls go through inEditor
    // instead.
    const auto card = p.editor().getLocalArea (&panel, panel.getCardBounds());
    const auto field = inEditor (panel.getNameField());
    const auto list = inEditor (panel.getList());
    const auto cancel = inEditor (panel.getCancelButton());
    const auto save = inEditor (panel.getConfirmButton());
    struct Text
    {
        const char* what;
        juce::Rectangle<int> area;
        juce::Point<int> background;
    };
    // Each entry pairs the rectangle the text lies in with one pixel of the background it is drawn
    // on, at fixed offsets from the card or control. For example, the title spans the card width
    // less 100 px on each side, from 14 px below the top and 20 px tall, and its background is
    // sampled at (30, 24) from the card's corner.
    const Text texts[] = {
        { "title", { card.getX() + 100, card.getY() + 14, card.getWidth() - 200, 20 }, { card.getX() + 30, card.getY() + 24 } },
        { "folder", { card.getX() + 44, card.getY() + 46, card.getWidth() - 80, 18 }, { card.getRight() - 20, card.getY() + 55 } },
        { "listed file", { list.getX() + 8, list.getY() + 2, 120, 18 }, { list.getRight() - 20, list.getY() + 11 } },
        { "typed name", field.reduced (6, 4).withWidth (80), { field.getRight() - field.getHeight(), field.getCentreY() } },
        { "Cancel", cancel.reduced (40, 8), { cancel.getX() + 20, cancel.getCentreY() } },
        { "Save", save.reduced (40, 8), { save.getX() + 20, save.getCentreY() } },
    };
    // 4.5:1 is the WCAG minimum contrast for normal-size text. Each entry fails on its own, named
    // by its what field.
    for (const auto& text : texts)
        EXPECT_GE (strongestContrast (image, text.area, text.background), 4.5) << text.what;
    // The same pixel that serves as the typed name's background must be near MONO_000, within a
    // tolerance of 6.
    EXPECT_TRUE (pixelNear (image, field.getRight() - field.getHeight(), field.getCentreY(), QXVInterfaceDefines::Colors::MONO_000, 6))
        << "the name field is the palette's light pill";
    // The 100×100 square at (4, 200) is compared with the same square of the effect view rendered
    // on its own. A darker mean in the full editor shows the dim layer lies over the view.
    EXPECT_LT (meanBrightness (image, { 4, 200, 100, 100 }), meanBrightness (renderComponent (*p.editor().getMainView()->getEffectView()), { 4, 200, 100, 100 }))
        << "the editor behind the card is dimmed";

    // Return confirms the typed name. ".xml" is added to give the file, the dialog closes, and no
    // issue is queued.
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (p.user.getChildFile ("Warm Pad.xml").existsAsFile());
    EXPECT_EQ (p.dialog(), nullptr) << "the dialog is gone once it answered";
    EXPECT_EQ (p.queuedIssues(), 0);
}

TEST (SaveDialogInTheEditor, ATakenNameIsAskedAboutOnceOnTheCardWhetherPickedOrTyped)
{
    SaveDialog p;
    const auto preset = p.user.getChildFile ("DEFAULT.xml");
    ASSERT_TRUE (preset.existsAsFile());
    // The bytes are kept so that later checks can tell whether the file was replaced.
    const auto before = p.bytesOf (preset);

    auto* opened = p.open();
    ASSERT_NE (opened, nullptr) << "the press opens the dialog in the editor";
    auto& panel = *opened;
    p.clickRow (panel, "DEFAULT.xml");
    EXPECT_EQ (panel.getNameField().getText(), "DEFAULT.xml") << "a picked file fills the name";
    // The picked name exists, so confirming turns the card into a question instead of saving.
    p.click (panel.getConfirmButton());
    ASSERT_TRUE (panel.isAskingToReplace());
    // While asking, the same two buttons are relabelled rather than a new window or component
    // being opened.
    EXPECT_EQ (panel.getConfirmButton().getButtonText(), "Replace");
    EXPECT_EQ (panel.getCancelButton().getButtonText(), "No");
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), p.desktopWindows);
    EXPECT_EQ (p.queuedIssues(), 0) << "one question, on the card: no notification beside it";
    EXPECT_EQ (p.bytesOf (preset), before) << "nothing replaced before the answer";
    pumpMessages (50);
    const auto image = renderComponent (p.editor());
    writeSnapshot (image, "save-dialog-replace-question");
    const auto card = p.editor().getLocalArea (&panel, panel.getCardBounds());
    // The question's text is expected 150–230 px below the card's top, inset 40 px on each side.
    // Its background is sampled at (20, 190).
    EXPECT_GE (strongestContrast (image, { card.getX() + 40, card.getY() + 150, card.getWidth() - 80, 80 }, { card.getX() + 20, card.getY() + 190 }),
               4.5)
        << "the question is readable";

    // No: back to the folder, the name kept to be changed.
    p.click (panel.getCancelButton());
    EXPECT_FALSE (panel.isAskingToReplace());
    EXPECT_EQ (panel.getNameField().getText(), "DEFAULT.xml");
    EXPECT_EQ (p.bytesOf (preset), before);

    // Typed without its extension: the completed name is asked about the same way, once.
    panel.getNameField().setText ("DEFAULT", juce::dontSendNotification);
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (panel.isAskingToReplace());
    p.click (panel.getConfirmButton());
    pumpMessages (50);
    EXPECT_EQ (p.dialog(), nullptr);
    EXPECT_NE (p.bytesOf (preset), before) << "replaced after the yes";
    EXPECT_EQ (p.queuedIssues(), 0);
}

TEST (SaveDialogInTheEditor, ANameListedInLatin1ReadsAsItLooksAndItsOwnFileIsReplaced)
{
    SaveDialog p;
    // The path is built from raw bytes in a std::string, so the file on disk is named by exactly
    // these bytes and not by any juce::String conversion of them.
    const std::string latin1 = "B\xe4sse.xml";
    const auto path = p.user.getFullPathName().toStdString() + "/" + latin1;
    // ASSERT_NO_FATAL_FAILURE stops the test if the helper failed fatally while writing the file.
    ASSERT_NO_FATAL_FAILURE (writeFileNamedInRawBytes (path, "old"));
    // This is the form the list is expected to show for the raw-named file.
    const auto shown = juce::String::fromUTF8 ("B\xc3\xa4sse.xml");

    auto* opened = p.open();
    ASSERT_NE (opened, nullptr) << "the press opens the dialog in the editor";
    auto& panel = *opened;
    p.clickRow (panel, shown);
    EXPECT_EQ (panel.getNameField().getText(), shown);
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    // The question appears only if existence was checked against the raw-named file that was
    // picked.
    ASSERT_TRUE (panel.isAskingToReplace()) << "the picked file exists under its own bytes";
    // The second Return answers the question: while asking, Replace holds the keyboard, as the
    // list test checks.
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);

    // The file is read with POSIX open/read on the raw path, so the check never goes through a
    // juce::File name conversion. The zeroed buffer reads at most 15 bytes, so it stays
    // NUL-terminated for STRNE.
    char buffer[16] {};
    const int descriptor = ::open (path.c_str(), O_RDONLY);
    ASSERT_GE (descriptor, 0);
    // More than 3 bytes read means the file is no longer just "old".
    ASSERT_GT (::read (descriptor, buffer, sizeof (buffer) - 1), 3);
    ::close (descriptor);
    EXPECT_STRNE (buffer, "old") << "the picked file holds the preset";
    // The save must not have created a second file under the UTF-8 spelling of the name.
    EXPECT_FALSE (p.user.getChildFile (shown).exists()) << "no UTF-8 twin written beside it";
}

TEST (SaveDialogInTheEditor, ClosingTheEditorTakesTheDialogWithItUnanswered)
{
    SaveDialog p;
    // The loop closes the editor once while the dialog browses and once while it asks about
    // DEFAULT.
    for (const bool asking : { false, true })
    {
        SCOPED_TRACE (asking ? "asking to replace" : "browsing");
        // SafePointer turns null when the panel is deleted, so the check after closing needs no
        // dangling pointer.
        juce::Component::SafePointer<QXVFileDialogPanel> panel (p.open());
        ASSERT_NE (panel.getComponent(), nullptr) << "the press opens the dialog in the editor";
        // "DEFAULT" completes to an existing file, so Return asks. "Unsaved" is typed and never
        // confirmed.
        p.type (asking ? "DEFAULT" : "Unsaved");
        if (asking)
            p.press (juce::KeyPress (juce::KeyPress::returnKey));
        // panel is tested for null before it is dereferenced.
        ASSERT_EQ (panel != nullptr && panel->isAskingToReplace(), asking);

        // Closing the host deletes the editor and everything inside it, the dialog included.
        p.host.close();
        pumpMessages (50);
        EXPECT_EQ (panel.getComponent(), nullptr) << "deleted with the editor";
        EXPECT_FALSE (p.user.getChildFile ("Unsaved.xml").exists()) << "and never answered";
        // The editor is reopened so the next pass has a save button to press.
        ASSERT_TRUE (p.host.open());
        pumpMessages (50);
    }
}

TEST (SaveDialogInTheEditor, AReadOnlyDiskIsToldAsSuchInTheNotification)
{
    SaveDialog p;
    ASSERT_NE (p.open(), nullptr) << "the press opens the dialog in the editor";
    p.type ("On Read Only");
    // What a disk mounted read-only answers every write (SaveButton.AReadOnlyDiskIsNamedAsSuch
    // saves on a real one).
    QXVSafeFileWriter::injectWriteError (EROFS);
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    QXVSafeFileWriter::injectWriteError (0);
    pumpMessages (100);

    // The issue view is looked up inside the editor, not on the desktop.
    auto* popup = findDescendant<QXVActionableIssueView> (p.editor());
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (popup->isVisible()) << "the notification shows at once";
    const auto issues = p.processorInterface().getActionableIssueManager()->getAllIssues();
    // Exactly one issue is allowed, so the failure is not also reported another way.
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_EQ (issues.front()->getMessageToUser(), "Preset not saved");
    EXPECT_EQ (issues.front()->getSubMessageToUser(), "The preset folder is on a read-only disk. Make the disk writable, and try again.")
        << "named as it is, not as a fault to retry";
    const auto image = renderComponent (p.editor());
    writeSnapshot (image, "save-read-only-notification");
    auto* panel = popup->findPanelFor (issues.front().get());
    ASSERT_NE (panel, nullptr);
    const auto card = p.inEditor (*panel);
    // The sub-message is expected 168–218 px down the issue panel, inset 24 px on each side, with
    // its background sampled at (10, 190).
    EXPECT_GE (strongestContrast (image, { card.getX() + 24, card.getY() + 168, card.getWidth() - 48, 50 }, { card.getX() + 10, card.getY() + 190 }), 4.5)
        << "the message is readable";
    EXPECT_FALSE (p.user.getChildFile ("On Read Only.xml").exists());
}

namespace
{
// The dialog over a folder holding a sub-folder and three presets, listed as "Sub/", "Alpha.xml",
// "Bright Lead.xml", "DEFAULT.xml".
struct SaveDialogWithChoices : SaveDialog
{
    // This runs after SaveDialog's constructor has written DEFAULT.xml and Bright Lead.xml.
    // Everything else is deleted, with DEFAULT.xml kept in any case spelling, and then Alpha.xml
    // and Sub are added.
    SaveDialogWithChoices()
    {
        // Only these, whatever earlier tests of this process saved.
        for (const auto& entry : user.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (! entry.getFileName().equalsIgnoreCase ("DEFAULT.xml") && entry.getFileName() != "Bright Lead.xml")
                entry.deleteRecursively (false);
        // "old" lets a later check prove that Alpha.xml was left untouched.
        user.getChildFile ("Alpha.xml").replaceWithText ("old");
        user.getChildFile ("Sub").createDirectory();
    }

    // -1 means not listed, the same value getSelectedRow gives when nothing is highlighted.
    int rowOf (QXVFileDialogPanel& panel, const juce::String& shown)
    {
        const auto& rows = panel.getRows();
        for (int row = 0; row < (int) rows.size(); ++row)
            if (rows[(size_t) row].displayName == shown)
                return row;
        return -1;
    }

    // Where the control with the keyboard is, by the names tests use.
    std::string focused (QXVFileDialogPanel& panel)
    {
        // hasKeyboardFocus(true) also counts a focused child of a control, so focus inside the
        // list still reads as "list".
        const std::pair<juce::Component*, const char*> controls[] = { { &panel.getNameField(), "name" },
                                                                        { &panel.getList(), "list" },
                                                                        { &panel.getUpButton(), "up" },
                                                                        { &panel.getCancelButton(), "cancel" },
                                                                        { &panel.getConfirmButton(), "confirm" } };
        for (const auto& [control, name] : controls)
            if (control->hasKeyboardFocus (true))
                return name;
        auto* other = juce::Component::getCurrentlyFocusedComponent();
        // When no listed control holds the keyboard, the focused component's type name goes into
        // the failure message to show where focus went.
        return other == nullptr ? "nothing" : "elsewhere: " + std::string (typeid (*other).name());
    }
};
} // namespace

TEST (SaveDialogInTheEditor, TheNameFieldKeepsTheKeyboardWhateverIsClickedOrShownOutsideTheCard)
{
    SaveDialogWithChoices p;
    auto* opened = p.open();
    ASSERT_NE (opened, nullptr);
    auto& panel = *opened;
    auto& field = panel.getNameField();
    const auto card = panel.getCardBounds();

    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    // Points such as (20, 200) are in panel coordinates outside the card, on the dimmed editor.
    // (30, 24) and (200, 55) from the card's corner hit the title's background and the folder line
    // used in the contrast test.
    const Case cases[] = {
        { "a click on the dimmed view", [&] { p.host.mouse().click (panel, { 20.0f, 200.0f }); } },
        { "a right-click on the dimmed view", [&] { p.host.mouse().rightClick (panel, { 20.0f, 200.0f }); } },
        { "a double-click on the dimmed view", [&] { p.host.mouse().doubleClick (panel, { 700.0f, 14.0f }); } },
        { "a click on the card beside its title", [&] { p.host.mouse().click (panel, card.getTopLeft().toFloat() + juce::Point<float> (30.0f, 24.0f)); } },
        { "a file picked, then a click on the dimmed view", [&] {
             // Picking a row moves the keyboard to the list, so this case checks that a click
             // outside the card hands it back to the name.
             p.clickRow (panel, "Alpha.xml");
             EXPECT_EQ (p.focused (panel), "list");
             p.host.mouse().click (panel, { 20.0f, 200.0f });
         } },
        { "a click on the folder's path", [&] { p.host.mouse().click (panel, card.getTopLeft().toFloat() + juce::Point<float> (200.0f, 55.0f)); } },
        { "a notification that shows behind the dialog", [&] {
             // A notification is queued through the processor's issue manager, as any other part
             // of the plugin would raise one.
             auto* processor = &p.processorInterface();
             processor->getActionableIssueManager()->addActionableIssue (
                 std::make_shared<QXVIssues::Notification> (processor, "Update available", "A new version is ready.", "", QXVIssueIcons::getUrgentIcon()),
                 true, true);
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The field is cleared silently before each case, so each check starts from an empty name.
        field.setText ("", juce::dontSendNotification);
        c.act();
        pumpMessages (50);
        EXPECT_EQ (p.focused (panel), "name");
        p.type ("Kept");
        // After a file was picked, its name without the extension is what typing replaces.
        EXPECT_TRUE (field.getText() == "Kept" || field.getText() == "Kept.xml") << field.getText();
        // ASSERT stops the loop if a case closed the dialog.
        ASSERT_EQ (p.dialog(), &panel) << "the dialog is still up";
    }
    // The last case left "Kept", which Return saves as Kept.xml.
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_TRUE (p.user.getChildFile ("Kept.xml").existsAsFile());
}

TEST (SaveDialogInTheEditor, TheListsChoiceAndTheNameAreOneWhicheverKeyOrButtonSaves)
{
    SaveDialogWithChoices p;
    auto* opened = p.open();
    ASSERT_NE (opened, nullptr);
    auto& panel = *opened;
    auto& field = panel.getNameField();
    auto& list = panel.getList();
    // Folders are listed first, then files by name: Sub, Alpha.xml, Bright Lead.xml, DEFAULT.xml
    // at rows 0–3.
    ASSERT_EQ (p.rowOf (panel, "Sub"), 0);
    ASSERT_EQ (p.rowOf (panel, "Alpha.xml"), 1);
    ASSERT_EQ (p.rowOf (panel, "Bright Lead.xml"), 2);

    // Every key that moves the highlight fills the name, as a click does, its name highlighted
    // without the extension so that typing replaces it.
    p.clickRow (panel, "Alpha.xml");
    // (0, 5) covers "Alpha", the name without ".xml", so typing replaces only the stem.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 5));
    struct Step
    {
        juce::KeyPress key;
        const char* highlighted;
        const char* name;
    };
    // Traced from Alpha at row 1: Down gives row 2, End row 3, Up row 2, PageUp row 0, PageDown
    // row 3, Home row 0 and Down row 1. Landing on the Sub folder keeps the previous file's name
    // in the field.
    const Step steps[] = {
        { juce::KeyPress (juce::KeyPress::downKey), "Bright Lead.xml", "Bright Lead.xml" },
        { juce::KeyPress (juce::KeyPress::endKey), "DEFAULT.xml", "DEFAULT.xml" },
        { juce::KeyPress (juce::KeyPress::upKey), "Bright Lead.xml", "Bright Lead.xml" },
        { juce::KeyPress (juce::KeyPress::pageUpKey), "Sub", "Bright Lead.xml" }, // a folder leaves the name
        { juce::KeyPress (juce::KeyPress::pageDownKey), "DEFAULT.xml", "DEFAULT.xml" },
        { juce::KeyPress (juce::KeyPress::homeKey), "Sub", "DEFAULT.xml" },
        { juce::KeyPress (juce::KeyPress::downKey), "Alpha.xml", "Alpha.xml" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.key.getTextDescription());
        p.press (step.key);
        EXPECT_EQ (list.getSelectedRow(), p.rowOf (panel, step.highlighted));
        EXPECT_EQ (field.getText(), juce::String (step.name));
    }

    // The Save button asks of the highlighted file, as Return does.
    p.press (juce::KeyPress (juce::KeyPress::downKey));
    p.click (panel.getConfirmButton());
    ASSERT_TRUE (panel.isAskingToReplace());
    EXPECT_EQ (p.focused (panel), "confirm") << "Replace has the keyboard, and shows it";
    // No hands the keyboard back to the name and keeps the name, so it can be edited.
    p.click (panel.getCancelButton());
    EXPECT_EQ (p.focused (panel), "name");
    EXPECT_EQ (field.getText(), "Bright Lead.xml");

    // A highlighted folder is opened by the Save button as by Return.
    p.clickRow (panel, "Sub");
    // With a folder highlighted, Save opens it instead of asking, and Up goes back to the user
    // folder.
    p.click (panel.getConfirmButton());
    EXPECT_EQ (panel.getFolder(), p.user.getChildFile ("Sub"));
    EXPECT_FALSE (panel.isAskingToReplace());
    p.click (panel.getUpButton());
    ASSERT_EQ (panel.getFolder(), p.user);

    // A name typed over the picked one is the choice: the highlight goes.
    p.clickRow (panel, "Alpha.xml");
    // Typing replaces the highlighted stem "Alpha", which gives "Fresh.xml" and clears the list's
    // highlight.
    p.type ("Fresh");
    EXPECT_EQ (field.getText(), "Fresh.xml");
    EXPECT_EQ (list.getSelectedRow(), -1);

    // Down, then Save and yes: the file highlighted is the file replaced.
    p.clickRow (panel, "Alpha.xml");
    // Down moves from Alpha.xml to Bright Lead.xml. With Replace focused, Return answers yes, so
    // only Bright Lead.xml changes.
    p.press (juce::KeyPress (juce::KeyPress::downKey));
    p.click (panel.getConfirmButton());
    ASSERT_TRUE (panel.isAskingToReplace());
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_EQ (p.dialog(), nullptr);
    // Bright Lead.xml no longer holds the text the constructor wrote, while Alpha.xml keeps "old"
    // and Fresh.xml was never saved.
    EXPECT_NE (p.bytesOf (p.user.getChildFile ("Bright Lead.xml")), "<QXVOrbitoneNode/>");
    EXPECT_EQ (p.bytesOf (p.user.getChildFile ("Alpha.xml")), "old");
    EXPECT_FALSE (p.user.getChildFile ("Fresh.xml").exists());
}

TEST (SaveDialogInTheEditor, TabGoesRoundTheControlsWithAVisibleMarkAndLettersReachTheName)
{
    SaveDialogWithChoices p;
    auto* opened = p.open();
    ASSERT_NE (opened, nullptr);
    auto& panel = *opened;
    auto& field = panel.getNameField();

    struct Stop
    {
        const char* name;
        juce::Component* control;
    };
    // The stops are listed in Tab order starting from the name field, which closes the round.
    const Stop round[] = { { "list", &panel.getList() },
                           { "up", &panel.getUpButton() },
                           { "cancel", &panel.getCancelButton() },
                           { "confirm", &panel.getConfirmButton() },
                           { "name", &field } };
    juce::String typed ("Pad ");
    p.type (typed);
    // Each pass starts with the keyboard back on the name and presses Tab as many times as its
    // number, so pass 3 lands on cancel.
    for (int tabs = 1; tabs <= (int) std::size (round); ++tabs)
    {
        const auto& stop = round[tabs - 1];
        SCOPED_TRACE (stop.name);
        for (int i = 0; i < tabs; ++i)
            p.press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_EQ (p.focused (panel), stop.name);

        // The mark frames the control, in a colour that stands out from the card.
        const auto mark = panel.getFocusMarkBounds();
        ASSERT_FALSE (mark.isEmpty());
        // The mark either frames the control within 5 px or lies inside it, compared in the
        // coordinates each call returns.
        EXPECT_TRUE (mark.expanded (5).contains (stop.control->getBounds()) || stop.control->getBounds().contains (mark));
        const auto image = renderComponent (p.editor());
        if (tabs == 1)
            writeSnapshot (image, "save-dialog-focus-on-list-after-tab");
        if (tabs == 4)
            writeSnapshot (image, "save-dialog-focus-on-save-after-four-tabs");
        // One pixel inside the mark's left edge at its vertical centre is expected to show the
        // mark's colour, within a tolerance of 24.
        const auto edge = p.editor().getLocalPoint (&panel, juce::Point<int> (mark.getX() + 1, mark.getCentreY()));
        EXPECT_TRUE (pixelNear (image, edge.x, edge.y, QXVFileDialogPanel::getFocusMarkColour(), 24));
        // Against the card outside it or the control inside it, whichever it lies on.
        const auto outside = p.editor().getLocalPoint (&panel, juce::Point<int> (mark.getX() - 3, mark.getCentreY()));
        const auto inside = p.editor().getLocalPoint (&panel, juce::Point<int> (mark.getX() + 6, mark.getCentreY()));
        const auto markColour = image.getPixelAt (edge.x, edge.y);
        // The mark is compared with pixels 3 px outside and 6 px inside it, and the better of the
        // two must reach 3:1, the WCAG minimum for non-text contrast.
        EXPECT_GE (juce::jmax (contrastRatio (markColour, image.getPixelAt (outside.x, outside.y)),
                               contrastRatio (markColour, image.getPixelAt (inside.x, inside.y))),
                   3.0)
            << "the mark stands out";

        // Passes 1–5 type b to f, so typed grows from "Pad " to "Pad bcdef", and each letter must
        // return the keyboard to the name.
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('a' + tabs));
        p.type (letter);
        typed += letter;
        EXPECT_EQ (field.getText(), typed) << "the letter reached the name field";
        EXPECT_EQ (p.focused (panel), "name");
    }

    // Backwards, and while the dialog asks before replacing: the focus never leaves the card.
    p.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (p.focused (panel), "confirm");
    // With confirm focused, Backspace still edits the name, removing the last "f".
    p.press (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (field.getText(), typed.dropLastCharacters (1)) << "Backspace too edits the name";
    field.setText ("DEFAULT", juce::dontSendNotification);
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (panel.isAskingToReplace());
    // While asking, Tab cycles only between the two answers, starting from confirm.
    for (const auto* expected : { "cancel", "confirm", "cancel" })
    {
        p.press (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (p.focused (panel), expected);
        EXPECT_FALSE (panel.getFocusMarkBounds().isEmpty());
    }
    p.type ("x");
    EXPECT_TRUE (panel.isAskingToReplace()) << "a letter answers nothing";
    // Return answers with the focused button. Cancel holds the keyboard here, so the question is
    // dismissed and nothing is saved.
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (panel.isAskingToReplace()) << "Return on No is no";
    EXPECT_EQ (field.getText(), "DEFAULT");
}

TEST (SaveDialogInTheEditor, AnOpenDialogGivesTheKeyboardToItsListAndKeepsTabOnTheCard)
{
    SaveDialogWithChoices p;
    // The request is in open mode and can select files only, launched directly rather than through
    // the save button.
    QXVFileDialogs::Request request;
    request.title = "Open";
    request.initialLocation = p.user;
    request.filePatterns = "*.xml";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.owner = p.bar().mSaveButton.get();
    request.processorInterface = &p.processorInterface();
    juce::File opened;
    // The answer callback records the chosen file, so the test can check which file was opened.
    QXVFileDialogs::get().launch (request, [&opened] (const QXVFileDialogs::Answer& answer) { opened = answer.getFile(); });
    pumpMessages (50);
    auto* panel = p.dialog();
    ASSERT_NE (panel, nullptr);
    // In open mode there is no name stop, so the list receives the keyboard first.
    EXPECT_EQ (p.focused (*panel), "list");

    // Tab goes round the four controls and returns to the list without ever leaving the card.
    for (const auto* expected : { "up", "cancel", "confirm", "list" })
    {
        p.press (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (p.focused (*panel), expected);
    }
    p.type ("q");
    // A click outside the card returns the keyboard to the list, even after a letter was typed.
    p.host.mouse().click (*panel, { 20.0f, 200.0f });
    pumpMessages (20);
    EXPECT_EQ (p.focused (*panel), "list") << "a click outside the card gives the keyboard back to the list";
    // Home highlights the Sub folder and Down moves to Alpha.xml, so Return opens Alpha.xml.
    p.press (juce::KeyPress (juce::KeyPress::homeKey));
    p.press (juce::KeyPress (juce::KeyPress::downKey));
    p.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_EQ (opened, p.user.getChildFile ("Alpha.xml")) << "the highlighted file is opened";
}
