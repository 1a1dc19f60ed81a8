#pragma once

#include "modulation/QXVModulationHighlightState.h"
#include "parameters/QXVParameter.h"
#include "ui/toolkit/QXVComponent.h"

#include <functional>
#include <memory>

class QXVModulationManager;
class QXVModulationRenderer;

// A transparent layer over a parameter control that turns two gestures into modulation actions: a
// dropped "modulation source" drag connects that modulator to the parameter, and a Ctrl-click
// selects the parameter in the modulation matrix. Every other click falls through to the control
// beneath. It may carry a renderer showing the depth slider of the current modulator's connection.
// Message thread only.
class QXVModulationContainer : public QXVComponent,
                               public juce::DragAndDropTarget,
                               public QXVParameter::Listener,
                               public QXVModulationHighlightState::Listener
{
public:
    explicit QXVModulationContainer (QXVProcessorInterface* processorInterface);
    ~QXVModulationContainer() override;

    // Attaches to a parameter by index (-1 detaches).
    void attachToParameter (int parameterIndex);
    // Gives the container a renderer (or none), laid over the whole container.
    void setRenderer (std::unique_ptr<QXVModulationRenderer> renderer);

    bool hitTest (int x, int y) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    void parameterChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void modulatorsHighlightStateChanged() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // A drag whose description is the array ("modulation source", modulator index).
    static bool isModulationSourceDrag (const juce::var& description);

    std::function<void (bool)> mOnDragHoverChanged;
    QXVModulationManager* mModulationManager = nullptr;
    QXVParameter* mParameter = nullptr;
    bool mOpenMatrixOnDrop = false;
    std::unique_ptr<QXVModulationRenderer> mRenderer;

private:
    int _parameterIndex() const;
    void _selectInMatrixAndOpen();
    void _updateRenderer();

    JUCE_DECLARE_NON_COPYABLE (QXVModulationContainer)
};
