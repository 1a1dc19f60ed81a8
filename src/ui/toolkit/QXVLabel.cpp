/*
 * Draws the label's text itself as an attributed string, built by stripping listed substrings,
 * bracketing the text while a parent dropdown's value is locked, upper-casing, adding an optional
 * prefix, and dimming on hover. The nested look-and-feel styles the in-place text editor. JUCE's
 * label opens the editor and may make the label modal. Each entry point (showEditorInPlace,
 * mouseUp, mouseDoubleClick, focusGained) then calls _leaveModalState, which drops the modal state
 * and adds a desktop-wide mouse listener so that a press outside still ends the edit.
 * editorAboutToBeHidden and the destructor remove that listener, and mWatchesOutsidePresses keeps
 * the listener from being added or removed twice.
 */
#include "QXVLabel.h"

#include "QXVDropdownBase.h"
#include "QXVGraphicHelpers.h"
#include "QXVInterfaceDefines.h"

using namespace QXVInterfaceDefines;

QXVLabel::QXVLabelLookAndFeel::QXVLabelLookAndFeel (QXVProcessorInterface* processorInterface)
    : QXVProcessorAccess (processorInterface)
{
    // Starts with no shadows; fillTextEditorBackground switches to its preset the first time it
    // paints.
    mEditorShadows.setShadowMode (QXVNewShadows::NoShadow);
}

void QXVLabel::QXVLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // With the fill turned off, neither the background nor its shadow is drawn.
    if (! mFillEditorBackground)
        return;
    g.setColour (Colors::MONO_800);
    // setShadowMode returns early when the mode is unchanged, so the preset is loaded and the
    // cache cleared only on the first paint.
    mEditorShadows.setShadowMode (16);
    // Without a set corner radius the ends are half-circles: a height of 24 gives a radius of 12.
    const auto radius = mUseCornerRadius ? mCornerRadius : (float) height / 2.0f;
    juce::Path background;
    background.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, radius);
    g.fillPath (background);
    // Drawn after the fill, so the shadow lies on top of the background.
    mEditorShadows.renderForPath (g, { 0, 0, width, height }, background);
}

// Left empty so no outline is drawn around the editor.
void QXVLabel::QXVLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::CaretComponent* QXVLabel::QXVLabelLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, Colors::MONO_200);
    return caret;
}

QXVLabel::QXVLabel (QXVProcessorInterface* processorInterface)
    : juce::Label ({}, {}), QXVProcessorAccess (processorInterface), mLabelLookAndFeel (processorInterface)
{
    mLabelLookAndFeel.setColour (juce::TextEditor::textColourId, Colors::MONO_400);
    // An open field starts with its text selected; the selection must show.
    mLabelLookAndFeel.setColour (juce::TextEditor::highlightColourId, Colors::PURPS_400);
    mLabelLookAndFeel.setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_000);
    // The painted text is kept as a cached image and is redrawn only when the label is repainted.
    setBufferedToImage (true);
    mTextColour = Colors::MONO_400;
    setFont (Fonts::INTERTEXT_SM);
    setJustificationType (juce::Justification::centred);
    // Installed only after its colours are set, so the first editor already picks them up.
    setLookAndFeel (&mLabelLookAndFeel);
}

QXVLabel::~QXVLabel()
{
    // The global listener refers to this label, so it must be removed before the label goes away.
    _stopWatchingOutsidePresses();
    // Members are destroyed before the juce::Label base, so the base must stop referring to
    // mLabelLookAndFeel here.
    setLookAndFeel (nullptr);
}

void QXVLabel::showEditorInPlace()
{
    showEditor();
    // JUCE's label may have entered its modal state while opening the editor; that state is
    // dropped at once.
    _leaveModalState();
}

void QXVLabel::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);
    // Any of these JUCE handlers may open the editor and go modal, so each one drops the modal
    // state afterwards.
    _leaveModalState();
}

void QXVLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);
    _leaveModalState();
}

void QXVLabel::focusGained (FocusChangeType cause)
{
    juce::Label::focusGained (cause);
    _leaveModalState();
}

void QXVLabel::editorAboutToBeHidden (juce::TextEditor* editor)
{
    _stopWatchingOutsidePresses();
    juce::Label::editorAboutToBeHidden (editor);
}

void QXVLabel::_leaveModalState()
{
    // Does nothing unless this label itself is the current modal component.
    if (! isCurrentlyModal (false))
        return;
    exitModalState (0);
    // The listener is needed only while the field is open, and the flag stops it from being added
    // a second time.
    if (isBeingEdited() && ! mWatchesOutsidePresses)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (&mOutsidePresses);
        mWatchesOutsidePresses = true;
    }
}

void QXVLabel::_stopWatchingOutsidePresses()
{
    // The flag makes this safe to call from both the destructor and editorAboutToBeHidden, in
    // either order.
    if (! mWatchesOutsidePresses)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (&mOutsidePresses);
    mWatchesOutsidePresses = false;
}

void QXVLabel::OutsidePresses::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the label or on its editor, which is a child, leave the edit running so the caret
    // can be placed.
    if (e.eventComponent == &mLabel || mLabel.isParentOf (e.eventComponent))
        return;
    // Takes the same path as a click outside a modal label, so the edit ends as it would there.
    mLabel.inputAttemptWhenModal();
}

juce::String QXVLabel::stripText (juce::String text, const juce::StringArray& stripList)
{
    // Example: "A (locked)" with the list ["(locked)"] becomes "A". An empty list returns the text
    // untrimmed.
    for (const auto& entry : stripList)
        text = text.replace (entry, {}).trim();
    return text;
}

juce::Colour QXVLabel::getShownTextColour()
{
    auto colour = mTextColour;
    if (mDimOnHover && isMouseOver (false) && isEnabled())
    {
        // Each channel is scaled and the alpha kept: a red of 140 becomes 100.
        const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.71428573f); };
        colour = juce::Colour (dim (colour.getRed()), dim (colour.getGreen()), dim (colour.getBlue()), colour.getAlpha());
    }
    return colour;
}

juce::AttributedString QXVLabel::buildAttributedText()
{
    auto text = stripText (getText(), mStripList);
    // The text label of a dropdown shows its text in brackets while the value behind it is locked.
    if (auto* dropdown = dynamic_cast<QXVDropdownBase*> (getParentComponent()))
        if (dropdown->mShowOptionsMenu && dropdown->isBoundValueLocked())
            text = "[" + text + "]";
    auto prefix = mPrefixText;
    if (mUpperCase)
    {
        text = text.toUpperCase();
        prefix = prefix.toUpperCase();
    }

    const auto labelFont = getFont();
    const auto colour = getShownTextColour();
    // The text alone is not wrapped; with a prefix, the text wraps by word.
    if (prefix.isEmpty())
    {
        auto attributed = QXVGraphicHelpers::escapeMusicalNotes (text, labelFont, colour);
        attributed.setJustification (getJustificationType());
        attributed.setWordWrap (juce::AttributedString::none);
        return attributed;
    }

    auto attributed = QXVGraphicHelpers::escapeMusicalNotes (prefix, labelFont, mPrefixColour);
    attributed.append ("  ", labelFont, mPrefixColour);
    attributed.append (QXVGraphicHelpers::escapeMusicalNotes (text, labelFont, colour));
    attributed.setJustification (getJustificationType());
    attributed.setWordWrap (juce::AttributedString::byWord);
    return attributed;
}

void QXVLabel::paint (juce::Graphics& g)
{
    // The open editor covers the label, so nothing is painted underneath it.
    if (isBeingEdited())
        return;
    buildAttributedText().draw (g, getLocalBounds().toFloat());
}

void QXVLabel::resized()
{
    auto* textEditor = getCurrentTextEditor();
    // The editor is styled only while it exists, that is, while an edit is open.
    if (textEditor == nullptr)
        return;
    textEditor->setColour (juce::TextEditor::textColourId, Colors::MONO_000);
    textEditor->setColour (juce::TextEditor::highlightColourId, Colors::PURPS_400);
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_000);
    // The second argument also makes the label font the editor's default font for newly typed
    // text.
    textEditor->applyFontToAllText (getFont(), true);
    textEditor->setIndents (0, 0);
    // Zero indents and full bounds keep the edited text where the painted text sat.
    textEditor->setBounds (getLocalBounds());
    textEditor->setPopupMenuEnabled (false);
}
