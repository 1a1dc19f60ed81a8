#include "QXVParameterLabel.h"

#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "ui/toolkit/QXVGraphicHelpers.h"

#include <cmath>

QXVParameterLabel::QXVParameterLabel (QXVProcessorInterface* processorInterface)
    : QXVLabel (processorInterface), QXVParameterControlBase (processorInterface)
{
    setEditable (true, false, false);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centred);
    setBufferedToImage (true);
}

QXVParameterLabel::~QXVParameterLabel() = default;

juce::String QXVParameterLabel::_nameText() const
{
    if (mCustomName.isEmpty() && mParameter != nullptr)
        return mParameter->getParamInfo().label;
    return mCustomName;
}

juce::String QXVParameterLabel::_valueText (float normalisedValue) const
{
    return mParameter->getText (normalisedValue, 1);
}

float QXVParameterLabel::_modulationOffset (int modulatorIndex) const
{
    auto* modulation = QXVParameterControlBase::mProcessorInterface->getModulationManager();
    const auto& info = mParameter->getParamInfo();
    auto* graph = QXVParameterControlBase::mProcessorInterface->getAudioGraphManagerInterface();

    // A connection whose depth is itself modulated shows the depth's range instead of its amount.
    if (info.isModulatable && graph != nullptr
        && graph->destinationContainsAnyConnections (info.nodeID, info.modulationChannelOffset + modulatorIndex))
        return modulation->getDepthModulationRange (mParameterIndex, modulatorIndex);
    return modulation->getModulationAmount (mParameterIndex, modulatorIndex);
}

bool QXVParameterLabel::_isLocked() const
{
    auto* session = QXVParameterControlBase::mProcessorInterface != nullptr ? QXVParameterControlBase::mProcessorInterface->getSessionInfo() : nullptr;
    if (session == nullptr)
        return false;
    const auto& ids = QXVParameters::StringID;
    return session->isParameterLocked (juce::isPositiveAndBelow (mParameterIndex, ids.size()) ? ids[mParameterIndex] : juce::String());
}

void QXVParameterLabel::update (int type, int modulatorIndex, float factor)
{
    mDisplayType = type;

    // setText closes an open editor and drops what the user is typing; host and automation
    // changes wait until the typed text is committed or dismissed.
    if (isBeingEdited())
        return;

    juce::String text;
    auto lockable = true;
    const auto bound = mParameter != nullptr;

    switch (type)
    {
        case Value:
            text = bound ? _valueText (mParameter->getValue()) : _nameText();
            break;

        case ValuePlusModAmount:
        case ValuePlusScaledModAmount:
            if (modulatorIndex < 0 || ! bound || QXVParameterControlBase::mProcessorInterface->getModulationManager() == nullptr)
            {
                text = _nameText();
                break;
            }
            {
                auto offset = _modulationOffset (modulatorIndex);
                if (type == ValuePlusScaledModAmount)
                    offset *= factor;
                text = _valueText (juce::jlimit (0.0f, 1.0f, mParameter->getValue() + offset));
                lockable = false;
            }
            break;

        case RandomAmount:
            if (mRandomizationSource == nullptr || mRandomizationSource->mParameter == nullptr)
                return;
            text = juce::String (juce::roundToInt (100.0f * mRandomizationSource->mParameter->getValue())) + "% Random";
            lockable = false;
            break;

        default:
            text = _nameText();
            break;
    }

    if (lockable && _isLocked())
        text = "[" + text + "]";

    setText (text.trim(), juce::dontSendNotification);
}

void QXVParameterLabel::updateFromParameter (float, float)
{
    update (mDisplayType, -1, 1.0f);
}

void QXVParameterLabel::updateParameterMapping()
{
    update (mDisplayType, -1, 1.0f);
}

void QXVParameterLabel::updateLockedParameterDisplay()
{
    update (mDisplayType, -1, 1.0f);
}

void QXVParameterLabel::editorShown (juce::TextEditor* textEditor)
{
    textEditor->setJustification (juce::Justification::centred);
    textEditor->setFont (getFont());
    textEditor->applyFontToAllText (getFont());
    textEditor->setCaretPosition (textEditor->getCaretPosition());
    textEditor->setText (QXVGraphicHelpers::getEscapedMusicNoteString (textEditor->getText()), false);
    // Typing replaces the shown text, as in the value readouts.
    textEditor->selectAll();
    juce::Label::editorShown (textEditor);
}

void QXVParameterLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    textWasChanged();
}

void QXVParameterLabel::textWasChanged()
{
    auto* textEditor = getCurrentTextEditor();
    if (textEditor == nullptr)
        return;

    const auto typed = textEditor->getText();
    if (mParameter != nullptr)
    {
        // Text that names no value the current mapping can read (a typo) leaves the parameter
        // alone; the label then shows the unchanged value again instead of jumping anywhere.
        const auto mapped = mParameter->getCurrentMapping().textToValue (typed);
        if (std::isfinite (mapped))
            writeParameterAsGesture (mParameter->getValueForText (typed));
    }

    // Asked before the editor goes: the pointer lies over the editor, a child of the label.
    const auto pointerOver = isMouseOver (true);
    hideEditor (true);
    update (pointerOver ? Value : Name, -1, 1.0f);
}

void QXVParameterLabel::textEditorEscapeKeyPressed (juce::TextEditor& textEditor)
{
    juce::Label::textEditorEscapeKeyPressed (textEditor);
    // Changes that arrived while the editor was open show now.
    update (mDisplayType, -1, 1.0f);
}
