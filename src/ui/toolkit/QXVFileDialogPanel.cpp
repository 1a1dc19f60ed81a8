/*
 * Runs the in-editor open and save dialog: showFolder reads a folder, keeps its sub-folders and
 * pattern-matched files as rows, and the list, name field and buttons all act on those rows.
 * confirm chooses the answer: in open mode the highlighted file, in save mode the bytes
 * _nameInField resolves, first asking on the card when overwrite warnings are on and the name is
 * taken. _answer reports at most once through the Finished callback and hides the panel, and
 * visibilityChanged turns any other hiding into a cancel. A global focus listener takes the
 * keyboard back whenever a component behind the dialog in its window gets it.
 */
#include "QXVFileDialogPanel.h"

#include "QXVBS_ActionableIssuePanelButton.h"
#include "QXVButtonStyleHelpers.h"
#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"
#include "online/QXVIssueIcons.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
namespace Colors = QXVInterfaceDefines::Colors;
namespace Fonts = QXVInterfaceDefines::Fonts;

constexpr int margin = 16;
constexpr int rowHeight = 22;
// Height of the bottom buttons; resized and _layOutButtons both reserve it along the card's bottom
// edge.
constexpr int buttonHeight = 39;

// The text with its start replaced by an ellipsis until it fits the width.
juce::String elideStart (const juce::String& text, const juce::Font& font, int width)
{
    // Drops one more leading character each step and returns the first shortened text that fits;
    // if even the ellipsis with the last character is too wide, the result is empty.
    if (QXVButtonStyleHelpers::getStringBounds (font, text).getWidth() <= (float) width)
        return text;
    for (int start = 1; start < text.length(); ++start)
    {
        const auto shortened = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) + text.substring (start);
        if (QXVButtonStyleHelpers::getStringBounds (font, shortened).getWidth() <= (float) width)
            return shortened;
    }
    return {};
}

juce::String describeFolder (const juce::File& folder)
{
    // Folders below home are shown relative to it, e.g. home /home/me and folder
    // /home/me/Music/Presets give ~/Music/Presets; home itself is not its own child and so shows
    // its full path.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (folder.isAChildOf (home))
        return "~/" + folder.getRelativePathFrom (home);
    return folder.getFullPathName();
}

// Bottom buttons act once per click instead of toggling; _layOutButtons later swaps their text
// between browsing and the replace question.
void styleBottomButton (QXVButton& button, const juce::String& text)
{
    button.setButtonStyle (QXVButtonStyle::ActionableIssuePanelButton);
    button.setClickingTogglesState (false);
    button.setButtonText (text);
}
} // namespace

// Patterns are split at semicolons and commas with no quoting, e.g. "*.wav; *.aif" gives "*.wav"
// and " *.aif", the space trimmed later in matchesPatterns.
QXVFileDialogPanel::QXVFileDialogPanel (QXVProcessorInterface* processorInterface, const QXVFileDialogs::Request& request, Finished finished)
    : QXVFloatingPanelBase (processorInterface),
      mRequest (request),
      mSaveMode ((request.flags & juce::FileBrowserComponent::saveMode) != 0),
      mPatterns (juce::StringArray::fromTokens (request.filePatterns, ";,", "")),
      mFinished (std::move (finished)),
      mUpButton (processorInterface),
      mCancelButton (processorInterface),
      mConfirmButton (processorInterface)
{
    // The card itself never holds the keyboard: a click on it or on the dimmed view gives the
    // keyboard back to the control it belongs to (takeKeyboard), and Tab stays among the controls.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    mUpButton.setClickingTogglesState (false);
    mUpButton.setButtonStyle (QXVButtonStyle::FlatSVG);
    auto& colours = mUpButton.mStyle->colours;
    colours.offColour = Colors::MONO_300;
    colours.offHoverColour = Colors::MONO_100;
    colours.onColour = Colors::YELLOW_100;
    colours.onHoverColour = Colors::YELLOW_200;
    mUpButton.mStyle->icon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
    // The down-arrow icon turned half a turn, so it points up.
    mUpButton.setOffRotation (juce::MathConstants<float>::pi);
    mUpButton.setTooltip ("Folder above");
    // showFolder disables this button at a folder that is its own parent, as a filesystem root is.
    mUpButton.onClick = [this] { showFolder (mFolder.getParentDirectory()); };
    addAndMakeVisible (mUpButton);

    // Tab reaches every control, in reading order from the name; a click on a button leaves the
    // keyboard where it was.
    mNameField.setExplicitFocusOrder (1);
    mList.setExplicitFocusOrder (2);
    mUpButton.setExplicitFocusOrder (3);
    mCancelButton.setExplicitFocusOrder (4);
    mConfirmButton.setExplicitFocusOrder (5);
    for (auto* button : { &mUpButton, &mCancelButton, &mConfirmButton })
    {
        button->setWantsKeyboardFocus (true);
        button->setMouseClickGrabsKeyboardFocus (false);
    }
    // Typing keys that reach the list are passed to the name field through this listener, removed
    // again in the destructor.
    mList.addKeyListener (&mTypingIntoName);

    mList.setRowHeight (rowHeight);
    mList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    mList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    mList.getViewport()->setScrollBarThickness (8);
    addAndMakeVisible (mList);

    mNameField.setFont (juce::Font (Fonts::INTERTEXT_BASE));
    mNameField.setIndents (8, 5);
    // The look-and-feel draws text fields as light pills with dark text and a purple selection.
    mNameField.setSelectAllWhenFocused (false);
    // Edits, Return and Escape in the field come back through the textEditor callbacks below.
    mNameField.addListener (this);
    addChildComponent (mNameField);
    // Added hidden and shown only in save mode; _layOutButtons hides it again while the replace
    // question is up.
    mNameField.setVisible (mSaveMode);

    styleBottomButton (mCancelButton, "Cancel");
    mCancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (mCancelButton);
    styleBottomButton (mConfirmButton, mSaveMode ? "Save" : "Open");
    mConfirmButton.onClick = [this] { confirm(); };
    addAndMakeVisible (mConfirmButton);

    const auto icon = QXVIssueIcons::getUrgentIcon();
    // The urgent issue icon, drawn above the replace question in paint.
    mQuestionIcon.setData (icon.first, (size_t) icon.second);

    // Listed last, once the list and up button exist, since showFolder updates both; an empty
    // initial location is ignored and leaves the dialog without rows.
    showFolder (request.initialLocation);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

QXVFileDialogPanel::~QXVFileDialogPanel()
{
    // Detaches the desktop listener, the key listener, the field listener and the list's model, so
    // none of them keeps a pointer to the panel once it is gone.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    mList.removeKeyListener (&mTypingIntoName);
    mNameField.removeListener (this);
    mList.setModel (nullptr);
}

bool QXVFileDialogPanel::matchesPatterns (const juce::String& name, const juce::StringArray& patterns)
{
    // No patterns, or any pattern blank after trimming, lets every name through; otherwise a
    // case-insensitive wildcard match, e.g. "Take.WAV" matches "*.wav".
    if (patterns.isEmpty())
        return true;
    for (const auto& pattern : patterns)
        if (pattern.trim().isEmpty() || name.matchesWildcard (pattern.trim(), true))
            return true;
    return false;
}

juce::Rectangle<int> QXVFileDialogPanel::getCardBounds() const
{
    // Centred and shrunk to the panel when the panel is smaller, e.g. a 400×300 panel gives a
    // 400×300 card, an 800×600 panel a 440×380 one.
    return getLocalBounds().withSizeKeepingCentre (juce::jmin (cardWidth, getWidth()), juce::jmin (cardHeight, getHeight()));
}

void QXVFileDialogPanel::showFolder (const juce::File& folder)
{
    // Ignored while the replace question is up, so the listing under the pending name cannot
    // change, and for an empty File.
    if (mAskingToReplace || folder == juce::File())
        return;
    // Set before listing, so an unreadable folder still becomes the current one and shows its
    // status.
    mFolder = folder;
    bool readable = false;
    auto entries = QXVFolderManager::listEntries (folder, readable);

    mRows.clear();
    for (auto& entry : entries)
    {
        auto displayName = QXVFileDialogs::displayNameOf (entry.name);
        // Patterns are matched against the display name, and folders are listed whatever the
        // patterns.
        if (entry.isFolder || matchesPatterns (displayName, mPatterns))
            mRows.push_back ({ std::move (entry), std::move (displayName) });
    }
    // Folders first, then natural order ignoring case, e.g. "Take 2" comes before "take 10".
    std::sort (mRows.begin(), mRows.end(), [] (const Row& first, const Row& second) {
        if (first.entry.isFolder != second.entry.isFolder)
            return first.entry.isFolder;
        return first.displayName.compareNatural (second.displayName, false) < 0;
    });

    // A chosen row belongs to the old listing, so the link is dropped; the text in the name field
    // stays.
    mChosenRow = -1;
    // paint shows this status in place of an empty list, or below the list or name field.
    mStatus = readable ? juce::String() : juce::String ("This folder cannot be read.");
    // At a root the parent is the folder itself, so the up button is disabled there.
    mUpButton.setEnabled (folder.getParentDirectory() != folder);
    // updateContent first, so the list has the new row count before the selection is cleared and
    // it scrolls to the top.
    mList.updateContent();
    mList.deselectAllRows();
    mList.scrollToEnsureRowIsOnscreen (0);
    repaint();
}

void QXVFileDialogPanel::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) mRows.size()))
        return;
    mList.selectRow (row);
    // Also when the row was highlighted already (the list tells of changes only).
    _fillNameFrom (row);
}

void QXVFileDialogPanel::_fillNameFrom (int row)
{
    // Save mode and file rows only; open mode answers from the list's selection, not the field.
    if (! mSaveMode || ! juce::isPositiveAndBelow (row, (int) mRows.size()) || mRows[(size_t) row].entry.isFolder)
        return;
    const auto& name = mRows[(size_t) row].displayName;
    mNameField.setText (name, juce::dontSendNotification);
    const auto extension = mRequest.defaultExtension;
    const bool hasDefaultExtension = extension.isNotEmpty() && name.length() > extension.length() && name.endsWithIgnoreCase (extension);
    // The part before the default extension is highlighted so typing keeps the extension, e.g.
    // "Bass.preset" with ".preset" highlights 0 to 4; a name that is only the extension is
    // highlighted whole.
    mNameField.setHighlightedRegion ({ 0, hasDefaultExtension ? name.length() - extension.length() : name.length() });
    // Lets _nameInField answer this file's own bytes while the field still shows its display name.
    mChosenRow = row;
}

// Arrow keys change the selection without a click, so the name is filled here as well.
void QXVFileDialogPanel::selectedRowsChanged (int lastRowSelected) { _fillNameFrom (lastRowSelected); }

void QXVFileDialogPanel::textEditorTextChanged (juce::TextEditor&)
{
    // A name typed over the picked one is the choice now: nothing in the list stays highlighted
    // that Return or Save would not save.
    const auto row = mList.getSelectedRow();
    // Filling the field uses dontSendNotification, so only the user's edits arrive here.
    if (juce::isPositiveAndBelow (row, (int) mRows.size()) && mRows[(size_t) row].displayName != mNameField.getText())
        mList.deselectAllRows();
}

void QXVFileDialogPanel::openRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) mRows.size()))
        return;
    const auto& chosen = mRows[(size_t) row];
    // A file row is highlighted and confirmed as Save or Open would be; in save mode this can
    // still lead to the replace question.
    if (! chosen.entry.isFolder)
    {
        selectRow (row);
        confirm();
        return;
    }
    // The toolkit keeps a path only as text: a folder whose name is not UTF-8 cannot be reached
    // through it faithfully, so it is not entered.
    if (! QXVFileDialogs::isUtf8 (chosen.entry.name))
    {
        mStatus = "\"" + chosen.displayName + "\" cannot be opened here: its name is not UTF-8.";
        repaint();
        return;
    }
    showFolder (QXVFileDialogs::childFile (mFolder, chosen.displayName));
}

std::string QXVFileDialogPanel::_nameInField() const
{
    // Trimmed, with the default extension appended when missing, e.g. "Bass" with ".preset"
    // becomes "Bass.preset".
    auto text = mNameField.getText().trim();
    const auto extension = mRequest.defaultExtension;
    if (extension.isNotEmpty() && ! QXVFileDialogs::hasExtension (text.toStdString(), extension.toStdString()))
        text += extension;

    // The listed file the field was filled from, while the field still shows its name.
    if (juce::isPositiveAndBelow (mChosenRow, (int) mRows.size()) && mRows[(size_t) mChosenRow].displayName == text)
        return mRows[(size_t) mChosenRow].entry.name;
    // A listed name typed as it looks: its own bytes (the same bytes first, then the one name that
    // only reads the same).
    const auto typed = text.toStdString();
    // Folders are skipped, so a name equal to a folder's falls through to the typed bytes.
    const Row* lookalike = nullptr;
    int lookalikes = 0;
    for (const auto& row : mRows)
    {
        if (row.entry.isFolder)
            continue;
        if (row.entry.name == typed)
            return typed;
        if (row.displayName == text)
        {
            lookalike = &row;
            ++lookalikes;
        }
    }
    // With no lookalike, or two or more, there is no single file to pick and the typed bytes are
    // answered.
    return lookalikes == 1 ? lookalike->entry.name : typed;
}

void QXVFileDialogPanel::confirm()
{
    // Once answered, further Return presses and clicks do nothing.
    if (mAnswered)
        return;
    if (mAskingToReplace)
    {
        // While asking, confirm is the Replace answer: the pending name in the current folder.
        _answer ({ mFolder, mPendingName });
        return;
    }
    if (! mSaveMode)
    {
        // Open mode answers the highlighted row's raw name bytes; a highlighted folder is entered
        // instead, and no highlight only prompts in the status.
        const auto row = mList.getSelectedRow();
        if (! juce::isPositiveAndBelow (row, (int) mRows.size()))
        {
            mStatus = "Choose a file.";
            repaint();
            return;
        }
        if (mRows[(size_t) row].entry.isFolder)
            openRow (row);
        else
            _answer ({ mFolder, mRows[(size_t) row].entry.name });
        return;
    }

    // A highlighted folder is opened, as Return in the list and a double-click open it.
    const auto highlighted = mList.getSelectedRow();
    if (juce::isPositiveAndBelow (highlighted, (int) mRows.size()) && mRows[(size_t) highlighted].entry.isFolder)
    {
        openRow (highlighted);
        return;
    }

    const auto name = _nameInField();
    // Asked only when the request carries warnAboutOverwriting and the folder already has an entry
    // of that name; without the flag a taken name is answered straight away.
    if ((mRequest.flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0 && QXVFolderManager::hasEntry (mFolder, name))
    {
        _askToReplace (name);
        return;
    }
    _answer ({ mFolder, name });
}

void QXVFileDialogPanel::cancel()
{
    if (mAskingToReplace)
    {
        // "No": back to the folder, the name kept to be changed.
        mAskingToReplace = false;
        mPendingName.clear();
        _layOutButtons();
        takeKeyboard();
        repaint();
        return;
    }
    // An empty answer stands for cancelled.
    _answer ({});
}

void QXVFileDialogPanel::_askToReplace (const std::string& name)
{
    mPendingName = name;
    mAskingToReplace = true;
    // Hides the list, up button and field and renames the buttons No and Replace; takeKeyboard
    // then moves the keyboard to Replace.
    _layOutButtons();
    takeKeyboard();
    repaint();
}

void QXVFileDialogPanel::_answer (const QXVFileDialogs::Answer& answer)
{
    if (mAnswered)
        return;
    // Set before hiding, so the visibilityChanged that setVisible (false) causes does not answer a
    // second time as a cancel; the callback runs last.
    mAnswered = true;
    setVisible (false);
    if (mFinished)
        mFinished (answer);
}

void QXVFileDialogPanel::visibilityChanged()
{
    // Hidden by anything but an answer (every floating panel is hidden at times): cancelled.
    if (! isVisible() && ! mAnswered)
        _answer ({});
}

bool QXVFileDialogPanel::keyPressed (const juce::KeyPress& key)
{
    // Keys that the control with the keyboard left unused.
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        confirm();
        return true;
    }
    // Other keys may be typing meant for the name field.
    return _typeIntoName (key);
}

bool QXVFileDialogPanel::_typeIntoName (const juce::KeyPress& key)
{
    // Refused outside save mode, during the question, after the answer, or while the field is not
    // on screen.
    if (! mSaveMode || mAskingToReplace || mAnswered || ! mNameField.isShowing())
        return false;
    const auto modifiers = key.getModifiers();
    // Shortcuts with Ctrl, Alt or Command are left to others; Shift still types.
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return false;
    // Printable characters (space and above), Backspace and Delete count as typing; arrows, Tab
    // and Return do not, so list navigation and Tab keep working.
    const bool typing = key.getTextCharacter() >= ' ' || key.isKeyCode (juce::KeyPress::backspaceKey)
                        || key.isKeyCode (juce::KeyPress::deleteKey);
    if (! typing)
        return false;
    // Focus moves first so the field keeps the following keys, and this key is replayed into it so
    // it is not lost.
    mNameField.grabKeyboardFocus();
    mNameField.keyPressed (key);
    return true;
}

void QXVFileDialogPanel::takeKeyboard()
{
    // Focus can only be grabbed while the panel is on screen; after the answer the dialog leaves
    // the keyboard alone.
    if (mAnswered || ! isShowing())
        return;
    if (mAskingToReplace)
        mConfirmButton.grabKeyboardFocus();
    else if (mSaveMode)
        mNameField.grabKeyboardFocus();
    else
        mList.grabKeyboardFocus();
}

// A click on the card or the dimmed view, which no control handles, lands here.
void QXVFileDialogPanel::mouseDown (const juce::MouseEvent&) { takeKeyboard(); }

const juce::Component* QXVFileDialogPanel::_focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return nullptr;
    // Hidden controls are skipped, e.g. the list during the question; isParentOf also counts focus
    // on a component inside a control, such as the list's own children.
    for (auto* control : std::initializer_list<const juce::Component*> { &mNameField, &mList, &mUpButton, &mCancelButton, &mConfirmButton })
        if (control->isVisible() && (control == focused || control->isParentOf (focused)))
            return control;
    return nullptr;
}

juce::Rectangle<int> QXVFileDialogPanel::getFocusMarkBounds() const
{
    auto* control = _focusedControl();
    if (control == nullptr)
        return {};
    // The buttons along the card's bottom edge are marked inside, where the card still is.
    if (control == &mCancelButton || control == &mConfirmButton)
        return control->getBounds().reduced (4);
    // Other controls get a ring 3 pixels outside them.
    return control->getBounds().expanded (3);
}

bool QXVFileDialogPanel::_isCovered (juce::Component& component) const
{
    // E.g. with the panel as child 3 of the view, a control inside child 1 is covered and one
    // inside child 5 is not.
    auto* view = getParentComponent();
    // Never covered: without a view, the panel or anything inside it, or a component of another
    // window.
    if (view == nullptr || &component == this || isParentOf (&component) || component.getTopLevelComponent() != getTopLevelComponent())
        return false;
    // In front of the dialog (a later child of the view, or inside one) it is not covered.
    for (auto* ancestor = &component; ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (ancestor->getParentComponent() == view)
            return view->getIndexOfChildComponent (ancestor) < view->getIndexOfChildComponent (this);
    // The rest of the window, the editor around the view, lies under it too.
    return true;
}

void QXVFileDialogPanel::globalFocusChanged (juce::Component* focused)
{
    // Nothing is done while the panel is not showing, so it takes no focus before it appears or
    // after it has been hidden.
    if (! isShowing())
        return;
    // Whatever took the keyboard from under the dialog (a notification behind it, a control it
    // covers) gives it back: typing belongs to the dialog while it is up.
    if (focused != nullptr && _isCovered (*focused))
        takeKeyboard();
    // Repainted on every focus change so the focus mark follows the keyboard.
    repaint();
}

// Return and Escape in the name field act as Save and Cancel.
void QXVFileDialogPanel::textEditorReturnKeyPressed (juce::TextEditor&) { confirm(); }

void QXVFileDialogPanel::textEditorEscapeKeyPressed (juce::TextEditor&) { cancel(); }

void QXVFileDialogPanel::listBoxItemClicked (int row, const juce::MouseEvent&) { selectRow (row); }

// A single click only highlights and fills the name; a double-click or Return enters a folder or
// confirms a file.
void QXVFileDialogPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { openRow (row); }

void QXVFileDialogPanel::returnKeyPressed (int row) { openRow (row); }

void QXVFileDialogPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, (int) mRows.size()))
        return;
    const auto& item = mRows[(size_t) row];
    if (selected)
    {
        // The highlight is inset 2 pixels at the sides and 1 at top and bottom.
        g.setColour (Colors::PURPS_300.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (2.0f, 1.0f, (float) width - 4.0f, (float) height - 2.0f, 4.0f);
    }
    g.setFont (juce::Font (Fonts::INTERTEXT_SM));
    g.setColour (item.entry.isFolder ? Colors::MONO_300 : Colors::MONO_100);
    // Folders carry a trailing slash and a dimmer colour; names too long for the row end in an
    // ellipsis.
    g.drawText (item.entry.isFolder ? item.displayName + "/" : item.displayName, 10, 0, width - 20, height, juce::Justification::centredLeft,
                true);
}

void QXVFileDialogPanel::_layOutButtons()
{
    const auto card = getCardBounds();
    // Browsing and the replace question are the two states; list and up button show only while
    // browsing, the field only while browsing in save mode.
    const bool browsing = ! mAskingToReplace;
    mList.setVisible (browsing);
    mUpButton.setVisible (browsing);
    mNameField.setVisible (browsing && mSaveMode);
    mCancelButton.setButtonText (browsing ? "Cancel" : "No");
    mConfirmButton.setButtonText (browsing ? (mSaveMode ? "Save" : "Open") : "Replace");

    // Two equal buttons with 1-pixel insets and a 2-pixel gap, e.g. a 440-wide card gives 218
    // each, Cancel at x+1 and the confirm button at x+221; jmax keeps a card under 4 pixels wide
    // from giving a negative width.
    const int buttonWidth = juce::jmax (0, (card.getWidth() - 4) / 2);
    mCancelButton.setBounds (card.getX() + 1, card.getBottom() - buttonHeight - 1, buttonWidth, buttonHeight);
    mConfirmButton.setBounds (card.getX() + 3 + buttonWidth, card.getBottom() - buttonHeight - 1, buttonWidth, buttonHeight);
    for (auto* button : { &mCancelButton, &mConfirmButton })
        if (auto* style = dynamic_cast<QXVBS_ActionableIssuePanelButton*> (button->mStyle.get()))
        {
            style->mRoundBottomLeft = button == &mCancelButton;
            style->mRoundBottomRight = button == &mConfirmButton;
        }
}

void QXVFileDialogPanel::resized()
{
    QXVFloatingPanelBase::resized();
    const auto card = getCardBounds();
    const int inner = card.getWidth() - 2 * margin;
    // Beside the path text, which paint draws on the same row from margin + 26.
    mUpButton.setBounds (card.getX() + margin - 4, card.getY() + 44, 24, 22);
    const int listTop = card.getY() + 74;
    // Save mode leaves 68 pixels above the buttons for the name field and status, open mode 30 for
    // the status only; e.g. a 380-high card in save mode gives a list from y+74 to y+273 and the
    // field at y+283.
    const int listBottom = card.getBottom() - buttonHeight - (mSaveMode ? 68 : 30);
    mList.setBounds (card.getX() + margin, listTop, inner, juce::jmax (0, listBottom - listTop));
    // Right of the 44-pixel "Name" label that paint draws.
    mNameField.setBounds (card.getX() + margin + 48, listBottom + 10, inner - 48, 28);
    // Last, since the buttons depend on the card bounds and the current state.
    _layOutButtons();
}

void QXVFileDialogPanel::paintOverChildren (juce::Graphics& g)
{
    const auto mark = getFocusMarkBounds();
    if (mark.isEmpty())
        return;
    g.setColour (getFocusMarkColour());
    // Drawn over the children so the control it marks does not hide it.
    g.drawRoundedRectangle (mark.toFloat().reduced (1.0f), 5.0f, 2.0f);
}

void QXVFileDialogPanel::paint (juce::Graphics& g)
{
    paintFloatingPanelBase (g, false, false);
    const auto card = getCardBounds();
    const int inner = card.getWidth() - 2 * margin;

    g.setColour (Colors::MONO_100);
    g.setFont (juce::Font (Fonts::INTERTEXT_LG));
    g.drawText (mRequest.title, card.getX() + margin, card.getY() + 12, inner, 24, juce::Justification::centred, true);

    // During the question only the title, icon and question are drawn, without path, list
    // background or status.
    if (mAskingToReplace)
    {
        const auto iconArea = juce::Rectangle<float> ((float) card.getCentreX() - 24.0f, (float) card.getY() + 78.0f, 48.0f, 48.0f);
        mQuestionIcon.paintSVG (g, iconArea, juce::Justification::centred, 1.0f);
        g.setColour (Colors::MONO_100);
        g.setFont (juce::Font (Fonts::INTERTEXT_LG));
        g.drawText (mRequest.replaceQuestionTitle, card.getX() + margin, card.getY() + 150, inner, 24, juce::Justification::centred, true);
        g.setFont (juce::Font (Fonts::INTERTEXT_BASE));
        // The pending name shown as the listing shows it; up to three lines, squeezed to 90% width
        // before being cut.
        g.drawFittedText ("\"" + QXVFileDialogs::displayNameOf (mPendingName) + "\" already exists. Do you want to replace it?",
                          card.getX() + margin + 8, card.getY() + 182, inner - 16, 44, juce::Justification::centred, 3, 0.9f);
        return;
    }

    const juce::Font pathFont (Fonts::INTERTEXT_SM);
    g.setFont (pathFont);
    g.setColour (Colors::MONO_100);
    const int pathLeft = card.getX() + margin + 26;
    const int pathWidth = card.getRight() - margin - pathLeft;
    // Elided from its start so the folder's own name at the end stays readable.
    g.drawText (elideStart (describeFolder (mFolder), pathFont, pathWidth), pathLeft, card.getY() + 44, pathWidth, 22,
                juce::Justification::centredLeft, false);

    // A dark fill slightly larger than the list, behind its transparent background.
    QXVGraphicHelpers::paintPopupDarkFill (g, mList.getBounds().expanded (2), 6.0f);
    if (mRows.empty())
    {
        g.setColour (Colors::MONO_400);
        // An empty listing shows the status in the list's place, or "No files here" when there is
        // none.
        g.drawText (mStatus.isNotEmpty() ? mStatus : juce::String ("No files here"), mList.getBounds(), juce::Justification::centred, true);
    }
    else if (mStatus.isNotEmpty())
    {
        g.setColour (Colors::MONO_300);
        // Otherwise the status goes under the name field in save mode or under the list in open
        // mode, in the space resized left.
        const int statusTop = (mSaveMode ? mNameField.getBottom() : mList.getBottom()) + 4;
        g.drawText (mStatus, card.getX() + margin, statusTop, inner, 18, juce::Justification::centredLeft, true);
    }

    if (mSaveMode)
    {
        g.setColour (Colors::MONO_200);
        g.setFont (juce::Font (Fonts::INTERTEXT_SM));
        // The label to the left of the name field, on its height.
        g.drawText ("Name", card.getX() + margin, mNameField.getY(), 44, mNameField.getHeight(), juce::Justification::centredLeft, false);
    }
}
