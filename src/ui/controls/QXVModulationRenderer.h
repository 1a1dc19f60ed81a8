#pragma once

#include "ui/toolkit/QXVComponent.h"

class QXVModulationSlider;
class QXVModulationAssignmentDropdown;

// Shows the depth slider of the connection from the current modulator to one parameter, over the
// control a modulation container covers. The owner creates and lays out the slider and dropdown.
class QXVModulationRenderer : public QXVComponent
{
public:
    explicit QXVModulationRenderer (QXVProcessorInterface* processorInterface);
    ~QXVModulationRenderer() override;

    // The parameter of the renderer, its slider and its dropdown.
    void setParameterIndex (int parameterIndex);
    // Binds the slider to the current modulator's connection, or to none; hides the dropdown.
    void updateModulationState();

    QXVModulationSlider* mModulationSlider = nullptr;
    QXVModulationAssignmentDropdown* mAssignmentDropdown = nullptr;
    int mParameterIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE (QXVModulationRenderer)
};
