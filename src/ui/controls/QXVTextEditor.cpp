/*
 * Wraps a juce::TextEditor that wants keyboard focus only while editing. A mouse listener on this
 * component, which also hears its children, catches clicks on the editor. The first such click
 * also registers a global desktop listener, so a later press anywhere else arrives in the same
 * mouseDown and ends editing. Return, Escape and focus loss end editing through _stopEditing.
 */
#include "QXVTextEditor.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVTextEditor::QXVTextEditor (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface)
{
    setBufferedToImage (true);
    mShadow->setShadowVisible (true, false);

    mEditor.setColour (juce::TextEditor::textColourId, QXVInterfaceDefines::Colors::MONO_400);
    mEditor.setSelectAllWhenFocused (true);
    mEditor.setJustification (juce::Justification::centred);
    mEditor.setFont (QXVInterfaceDefines::Fonts::INTERTEXT_SM);
    mEditor.setMultiLine (false, false);
    mEditor.setIndents (0, 0);
    // The field starts out not wanting focus, so it is entered only by a click.
    mEditor.setWantsKeyboardFocus (false);
    mEditor.addListener (this);
    addAndMakeVisible (mEditor);
    // The true flag also reports clicks on the child mEditor, with eventComponent set to it.
    addMouseListener (this, true);
}

QXVTextEditor::~QXVTextEditor()
{
    mEditor.removeListener (this);
    // Unregisters first, so the desktop never calls back into a destroyed object.
    if (mListensToDesktop)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    removeMouseListener (this);
}

bool QXVTextEditor::isEditing() const
{
    // Editing has no separate flag: it is read from the editor's wants-focus setting.
    return mEditor.getWantsKeyboardFocus();
}

void QXVTextEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &mEditor)
    {
        // The flag stops a second click from registering the listener twice.
        if (! mListensToDesktop)
        {
            juce::Desktop::getInstance().addGlobalMouseListener (this);
            mListensToDesktop = true;
        }
        mEditor.setWantsKeyboardFocus (true);
        mEditor.grabKeyboardFocus();
        return;
    }

    // A press anywhere else, heard through the desktop.
    if (mListensToDesktop)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        mListensToDesktop = false;
    }
    mEditor.setWantsKeyboardFocus (false);
    mEditor.giveAwayKeyboardFocus();
}

void QXVTextEditor::paint (juce::Graphics&) {}

void QXVTextEditor::resized()
{
    mEditor.setBounds (getLocalBounds());
    juce::Path pill;
    // A radius of half the height makes the ends fully round; for example, 30 px tall gives 15.
    pill.addRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() / 2.0f);
    mShadow->setCustomPath (pill);
}

void QXVTextEditor::_stopEditing()
{
    mEditor.setWantsKeyboardFocus (false);
    // Focus is given away only if held, so the call from textEditorFocusLost, made after focus is
    // gone, just clears the flag. The desktop listener stays registered until the next press
    // outside the field.
    if (mEditor.hasKeyboardFocus (false))
        mEditor.giveAwayKeyboardFocus();
}

void QXVTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    _stopEditing();
}

void QXVTextEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    _stopEditing();
}

void QXVTextEditor::textEditorFocusLost (juce::TextEditor&)
{
    _stopEditing();
}
