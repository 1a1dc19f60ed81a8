#pragma once

#include "frame/QXVMessageListener.h"
#include "modulation/QXVModulationHighlightState.h"
#include "ui/toolkit/QXVValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The small ring beside a knob that edits one modulation connection's depth: a drag adds its
// travel to the connection's amount (or, when the connection's depth is itself modulated and
// Shift is up, to the depth-modulation range); Shift+Alt-click toggles bipolar, Alt+double-click
// removes the connection, a right click opens the connection's menu. The slider's own value is
// only a drag handle and rests at 0. Message thread only.
class QXVModulationSlider : public juce::Slider,
                            public QXVValueTreeControlBase,
                            public juce::DragAndDropTarget,
                            public QXVMessageListener,
                            public QXVModulationHighlightState::Listener
{
public:
    enum MenuItemID
    {
        SetBipolarItem = 1,
        SetUnipolarItem = 2,
        SetBypassedItem = 3,
        SetActiveItem = 4,
        ViewInModMatrixItem = 5,
        RemoveItem = 6,
        RemoveDepthModItem = 7,
        ShowModulatorPanelItem = 8,
        ShowDepthModPanelItem = 9
    };

    QXVModulationSlider (QXVProcessorInterface* processorInterface, juce::Component* owner);
    ~QXVModulationSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    void startedDragging() override;
    void valueChanged() override;
    void stoppedDragging() override;

    void paint (juce::Graphics& g) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void modulatorsHighlightStateChanged() override;
    void updateFromValueTree (const juce::Identifier&) override {}

    // -1 while the depth is modulated, Shift is up and another modulator is current; else the
    // edited connection's modulator.
    int getModIDForCurrentState() const;
    // Whether the edited connection's depth is itself modulated.
    bool isDepthModulated() const;

    // The connection's menu, and carrying out one of its item ids (0: dismissed).
    juce::PopupMenu buildContextMenu() const;
    void applyContextMenuChoice (int choice);
    // The name a modulator's menu entries show: its graph node's display name, empty when this
    // graph has no node for it.
    juce::String getModulatorName() const;

    float mDragStartSliderValue = 0.0f;
    float mDragStartDepthRange = 0.0f;
    float mDragStartAmount = 0.0f;
    int mModulatorIndex = -1;
    int mParameterIndex = -1;
    bool mIsDragging = false;
    bool mIsMenuOpen = false;
    bool mShiftHeld = false;
    juce::Component* mOwner = nullptr;

private:
    void _showContextMenu (const juce::MouseEvent& e);
    juce::Identifier _modIdentifier (int type) const;
    void _unhighlight();
    bool _isEnabledWithParents() const;
    void _paintRing (juce::Graphics& g, juce::Rectangle<float> area, float value, float thickness, bool bipolar, juce::Colour track,
                     juce::Colour valueColour, juce::Colour indicator);

    QXVProcessorInterface* const mProcessor;

    JUCE_DECLARE_NON_COPYABLE (QXVModulationSlider)
};
