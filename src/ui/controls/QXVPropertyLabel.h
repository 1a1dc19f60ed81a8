#pragma once

#include "ui/toolkit/QXVLabel.h"
#include "frame/QXVStringHelpers.h"
#include "ui/toolkit/QXVValueTreeControlBase.h"

// A label showing one property of a state tree as text; typed text is written back into the
// property as a string, both in the label's letter case.
class QXVPropertyLabel : public QXVLabel,
                         public QXVValueTreeControlBase
{
public:
    explicit QXVPropertyLabel (QXVProcessorInterface* processorInterface);
    ~QXVPropertyLabel() override;

    void updateFromValueTree (const juce::Identifier& property) override;

    void textWasChanged() override;
    void editorShown (juce::TextEditor* textEditor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    QXVTextCase mTextCase = QXVTextCase::None;

    JUCE_DECLARE_NON_COPYABLE (QXVPropertyLabel)
};
