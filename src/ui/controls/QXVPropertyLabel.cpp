/*
 * Shows one state-tree property as text and writes edits back. updateFromValueTree turns the
 * stored value into text in the label's letter case. A committed edit is converted to the same
 * case, shown, and stored into the property as a string.
 */
#include "QXVPropertyLabel.h"

#include "frame/QXVStoredNumber.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVPropertyLabel::QXVPropertyLabel (QXVProcessorInterface* processorInterface)
    : QXVLabel (processorInterface), QXVValueTreeControlBase (processorInterface)
{
    setEditable (true, false, false);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centred);
    setBufferedToImage (true);
}

QXVPropertyLabel::~QXVPropertyLabel() = default;

void QXVPropertyLabel::updateFromValueTree (const juce::Identifier&)
{
    // dontSendNotification keeps a display refresh from counting as a user edit.
    setText (QXVStringHelpers::convertCase (QXVStoredNumber::toText (getCurrentPropertyValue()), mTextCase), juce::dontSendNotification);
}

void QXVPropertyLabel::editorShown (juce::TextEditor* textEditor)
{
    textEditor->setJustification (getJustificationType());
    textEditor->setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM.get());
    textEditor->setCaretPosition (textEditor->getCaretPosition());
    textEditor->setText (QXVGraphicHelpers::getEscapedMusicNoteString (textEditor->getText()), false);
    juce::Label::editorShown (textEditor);
}

void QXVPropertyLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    textWasChanged();
}

void QXVPropertyLabel::textWasChanged()
{
    auto* textEditor = getCurrentTextEditor();
    // Nothing to commit when no editor is open.
    if (textEditor == nullptr)
        return;

    setText (QXVStringHelpers::convertCase (textEditor->getText(), mTextCase), juce::dontSendNotification);
    // The property receives the case-converted text, so the stored string matches what the label
    // shows.
    setCurrentPropertyValue (juce::var (getText()));
}
