#pragma once

#include "QXVNewShadows.h"
#include "frame/QXVProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's text label: draws its own text in the palette's colours and fonts, with an
// optional coloured prefix, substrings stripped from what it shows, accidentals in their glyph
// font and a dimmed colour under the mouse. Its text editor is drawn by its own look-and-feel.
class QXVLabel : public juce::Label,
                 public QXVProcessorAccess
{
public:
    class QXVLabelLookAndFeel : public juce::LookAndFeel_V4,
                                public QXVProcessorAccess
    {
    public:
        explicit QXVLabelLookAndFeel (QXVProcessorInterface* processorInterface);

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

        QXVNewShadows mEditorShadows;
        float mCornerRadius = 0.0f;
        bool mUseCornerRadius = false;
        bool mFillEditorBackground = true;
    };

    explicit QXVLabel (QXVProcessorInterface* processorInterface);
    ~QXVLabel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The text field opens as JUCE's label opens it, but never leaves the label modal: a host closes
    // an editor that holds a modal component only later, and when the project is closing by then,
    // the editor is torn down after its window has gone. A press anywhere outside the field ends the
    // edit instead, as the modal state did: committed, or discarded where loss of focus discards.
    void showEditorInPlace();
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void focusGained (FocusChangeType cause) override;
    void editorAboutToBeHidden (juce::TextEditor* editor) override;

    // The text with every strip entry removed, in list order, trimmed after each entry.
    static juce::String stripText (juce::String text, const juce::StringArray& stripList);
    // The text colour for the current hover and enablement.
    juce::Colour getShownTextColour();
    // What paint draws: prefix, two spaces and text, or the text alone.
    juce::AttributedString buildAttributedText();

    juce::Colour mTextColour;
    juce::String mPrefixText;
    juce::Colour mPrefixColour { 0x00000000 };
    QXVLabelLookAndFeel mLabelLookAndFeel;
    bool mUpperCase = false;
    bool mDimOnHover = false;
    juce::StringArray mStripList;

private:
    // Ends the edit on a press outside the label while its field is open.
    struct OutsidePresses : public juce::MouseListener
    {
        explicit OutsidePresses (QXVLabel& label) : mLabel (label) {}
        void mouseDown (const juce::MouseEvent& e) override;
        QXVLabel& mLabel;
    };
    OutsidePresses mOutsidePresses { *this };
    bool mWatchesOutsidePresses = false;

    void _leaveModalState();
    void _stopWatchingOutsidePresses();

    JUCE_DECLARE_NON_COPYABLE (QXVLabel)
};
