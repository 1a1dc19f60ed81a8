#pragma once

#include "QXVButton.h"
#include "QXVFileDialogs.h"
#include "QXVFloatingPanelBase.h"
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
class QXVFileDialogPanel : public QXVFloatingPanelBase,
                           private juce::ListBoxModel,
                           private juce::TextEditor::Listener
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

    // The dialog's actions, as its buttons, keys and clicks run them.
    void showFolder (const juce::File& folder);
    void selectRow (int row);
    void openRow (int row);
    void confirm();
    void cancel();

    // Whether the name matches one of the request's patterns (letter case ignored).
    static bool matchesPatterns (const juce::String& name, const juce::StringArray& patterns);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override {}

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
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    JUCE_DECLARE_NON_COPYABLE (QXVFileDialogPanel)
};
