#pragma once

#include "QXVButton.h"
#include "QXVFileDialogs.h"
#include "QXVFloatingPanelBase.h"
#include "QXVInterfaceDefines.h"
#include "QXVSvg.h"
#include "frame/QXVFolderManager.h"

#include <functional>
#include <memory>
#include <vector>

// The open and save dialog, drawn inside the editor over the view it covers: a card with the
// folder's name and a button to the folder above, the folder's sub-folders and matching files, a
// name field in save mode, and Cancel and Save (or Open) along the bottom. A name that is taken is
// asked about once, on the card itself, before the dialog answers.
//
// It is a child component like any other: no window of its own, no modal state, no thread, no
// program. The listing is read when a folder is shown, and names keep their bytes (a name that is
// not UTF-8 is shown as Latin-1 and answered as it is on the disk). Message thread only.
//
// The keyboard stays with the dialog while it is up. In save mode the name field holds it: a click
// anywhere but on the list gives it back there, and letters typed while Tab has moved the focus to
// another control go into the name field. Tab cycles through the dialog's controls only, and the
// focused one carries a mark. The list's highlighted file and the name field are one choice: an
// arrow key fills the name as a click does, and typing another name clears the highlight.
class QXVFileDialogPanel : public QXVFloatingPanelBase,
                           private juce::ListBoxModel,
                           private juce::TextEditor::Listener,
                           private juce::FocusChangeListener
{
public:
    using Finished = std::function<void (const QXVFileDialogs::Answer& answer)>;

    QXVFileDialogPanel (QXVProcessorInterface* processorInterface, const QXVFileDialogs::Request& request, Finished finished);
    ~QXVFileDialogPanel() override;

    // One row of the listing.
    struct Row
    {
        QXVFolderEntry entry;
        juce::String displayName;
    };

    // What the dialog shows now.
    const juce::File& getFolder() const noexcept { return mFolder; }
    const std::vector<Row>& getRows() const noexcept { return mRows; }
    bool isAskingToReplace() const noexcept { return mAskingToReplace; }
    juce::String getStatusText() const { return mStatus; }
    juce::TextEditor& getNameField() noexcept { return mNameField; }
    juce::ListBox& getList() noexcept { return mList; }
    QXVButton& getUpButton() noexcept { return mUpButton; }
    QXVButton& getCancelButton() noexcept { return mCancelButton; }
    QXVButton& getConfirmButton() noexcept { return mConfirmButton; }

    // The card's place in the view; the panel covers the whole view.
    juce::Rectangle<int> getCardBounds() const override;
    static constexpr int cardWidth = 440;
    static constexpr int cardHeight = 380;

    // Gives the keyboard to where it belongs: the name field (save mode), the list (open mode), or
    // the Replace button while the dialog asks before replacing.
    void takeKeyboard();
    // The focus mark around the control that has the keyboard; empty when none of them has it.
    juce::Rectangle<int> getFocusMarkBounds() const;
    static juce::Colour getFocusMarkColour() { return QXVInterfaceDefines::Colors::YELLOW_100; }

    // The dialog's actions, as its buttons, keys and clicks run them.
    void showFolder (const juce::File& folder);
    void selectRow (int row);
    void openRow (int row);
    void confirm();
    void cancel();

    // Whether the name matches one of the request's patterns (letter case ignored).
    static bool matchesPatterns (const juce::String& name, const juce::StringArray& patterns);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    const QXVFileDialogs::Request mRequest;
    const bool mSaveMode;
    const juce::StringArray mPatterns;
    Finished mFinished;

    juce::File mFolder;
    std::vector<Row> mRows;
    int mChosenRow = -1;       // the listed file the name field holds, while it holds its name
    std::string mPendingName;  // the name asked about
    bool mAskingToReplace = false;
    bool mAnswered = false;
    juce::String mStatus;
    QXVSvg mQuestionIcon;

    juce::ListBox mList { "Files", this };
    juce::TextEditor mNameField;
    QXVButton mUpButton;
    QXVButton mCancelButton;
    QXVButton mConfirmButton;

    // Typing keys (letters, digits, signs, space, Backspace, Delete) pressed while another control
    // of the dialog has the keyboard, handed to the name field.
    struct TypingIntoName : juce::KeyListener
    {
        explicit TypingIntoName (QXVFileDialogPanel& panel) : owner (panel) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return owner._typeIntoName (key); }
        QXVFileDialogPanel& owner;
    };
    TypingIntoName mTypingIntoName { *this };

    bool _typeIntoName (const juce::KeyPress& key);
    // The dialog's control that has the keyboard, or null.
    const juce::Component* _focusedControl() const;
    // Whether the component lies under the dialog (in its window, behind it).
    bool _isCovered (juce::Component& component) const;
    // The listed file's name in the name field, its name without the extension highlighted, so
    // that typing replaces it.
    void _fillNameFrom (int row);
    void _answer (const QXVFileDialogs::Answer& answer);
    void _askToReplace (const std::string& name);
    void _layOutButtons();
    // The bytes the name field stands for: the listed file it was filled from, or the typed text.
    std::string _nameInField() const;

    int getNumRows() override { return (int) mRows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void globalFocusChanged (juce::Component* focused) override;

    JUCE_DECLARE_NON_COPYABLE (QXVFileDialogPanel)
};
