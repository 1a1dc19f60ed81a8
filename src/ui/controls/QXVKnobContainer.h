#pragma once

#include "QXVKnobContainerInterface.h"
#include "QXVModulationAssignmentDropdown.h"
#include "QXVModulationSlider.h"
#include "QXVParameterKnob.h"
#include "QXVParameterKnobStyle.h"
#include "QXVParameterLabel.h"
#include "modulation/QXVModulationHighlightState.h"
#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVParameterControlBase.h"

#include <memory>

// The complete knob the views place for a parameter: the knob that is dragged, a name label that
// shows the value while the pointer is over the knob, and the modulation depth slider and
// assignment dropdown. Lays them out from the knob style's layer group, animates the knob while
// the parameter's live value moves and is cached as an image while it is still, opens the
// parameter's right-click menu and takes modulation sources dropped on it. Message thread only.
class QXVKnobContainer : public QXVComponent,
                         public QXVParameterControlBase,
                         public juce::DragAndDropTarget,
                         public juce::Slider::Listener,
                         public QXVModulationHighlightState::Listener,
                         public QXVKnobContainerInterface
{
public:
    explicit QXVKnobContainer (QXVProcessorInterface* processorInterface);
    ~QXVKnobContainer() override;

    // Builds the style's layer group and takes its fixed size and label layout. A value outside
    // the styles keeps the current style.
    void setKnobStyle (QXVParameterKnobStyle style);

    // Selects this knob's parameter in the modulation matrix, with the container's area and the
    // knob's in editor coordinates.
    void setSelectedModMatrixParameter();
    bool selectOwnAreasInModMatrix() override
    {
        setSelectedModMatrixParameter();
        return true;
    }

    void connectedParameterChanged() override;
    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateDisplayedModulators() override;

    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void onVBlankCallback() override;
    void messageReceived (const QXVMessage* message) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider*) override {}

    void modulatorsHighlightStateChanged() override;
    int getShownModulatorIndex() const override;

    bool mAnimating = false;
    QXVParameterKnob mKnob;
    QXVParameterKnobStyle mKnobStyle = Gear;
    std::unique_ptr<QXVParameterLabel> mNameLabel;
    std::unique_ptr<QXVModulationSlider> mModulationSlider;
    std::unique_ptr<QXVModulationAssignmentDropdown> mModulationDropdown;

private:
    bool _isEnabledWithParents() const;
    bool _modulationControlsBusy() const;
    void _settle();
    static int _droppedModulator (const SourceDetails& details);

    QXVProcessorInterface* const mProcessor;

    JUCE_DECLARE_NON_COPYABLE (QXVKnobContainer)
};
