#pragma once

#include "ui/toolkit/QXVComponent.h"

// A single-line, centred text field on a pill-shaped drop shadow. It takes keyboard focus only while the user
// edits it: a click into the field starts editing; a click anywhere else, Return, Escape or the loss of focus
// ends it.
class QXVTextEditor : public QXVComponent, public juce::TextEditor::Listener
{
public:
    explicit QXVTextEditor (QXVProcessorInterface* processorInterface);
    ~QXVTextEditor() override;

    bool isEditing() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    juce::TextEditor mEditor;

private:
    void _stopEditing();

    bool mListensToDesktop = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTextEditor)
};
