#pragma once

#include "ui/toolkit/QXVLabel.h"
#include "ui/toolkit/QXVParameterControlBase.h"

// The text under a knob: the bound parameter's short name, its value text, its value offset by
// one modulation connection, or a randomisation percentage. A click opens an editor; the typed
// text is read by the parameter's current mapping and written in one change gesture.
class QXVParameterLabel : public QXVLabel,
                          public QXVParameterControlBase
{
public:
    enum DisplayValueType : int
    {
        Name = 0,
        Value = 1,
        ValuePlusModAmount = 2,
        ValuePlusScaledModAmount = 3,
        RandomAmount = 4
    };

    explicit QXVParameterLabel (QXVProcessorInterface* processorInterface);
    ~QXVParameterLabel() override;

    // Shows the given kind of text and remembers the kind for later refreshes. modulatorIndex -1
    // means no modulator; factor scales the offset of ValuePlusScaledModAmount only. While the
    // user types into the label only the kind is remembered.
    void update (int type, int modulatorIndex, float factor);

    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateParameterMapping() override;
    void updateLockedParameterDisplay() override;

    void textWasChanged() override;
    void editorShown (juce::TextEditor* textEditor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    // Source of the percentage of RandomAmount: a control whose parameter holds the amount.
    QXVParameterControlBase* mRandomizationSource = nullptr;
    int mDisplayType = Name;
    juce::String mCustomName;

private:
    juce::String _nameText() const;
    juce::String _valueText (float normalisedValue) const;
    float _modulationOffset (int modulatorIndex) const;
    bool _isLocked() const;

    JUCE_DECLARE_NON_COPYABLE (QXVParameterLabel)
};
