/*
 * Keeps one parameter index in step with a slider and dropdown it is handed but does not create.
 * updateModulationState rebinds the slider to the connection from the highlighted modulator
 * whenever the container asks.
 */
#include "QXVModulationRenderer.h"

#include "QXVModulationAssignmentDropdown.h"
#include "QXVModulationSlider.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "modulation/QXVModulationManager.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

QXVModulationRenderer::QXVModulationRenderer (QXVProcessorInterface* processorInterface) : QXVComponent (processorInterface) {}

QXVModulationRenderer::~QXVModulationRenderer() = default;

// Both children are told the same index so the slider reads the same parameter as the renderer; an
// unset child is skipped.
void QXVModulationRenderer::setParameterIndex (int parameterIndex)
{
    mParameterIndex = parameterIndex;
    if (mModulationSlider != nullptr)
        mModulationSlider->mParameterIndex = parameterIndex;
    if (mAssignmentDropdown != nullptr)
        mAssignmentDropdown->mParameterIndex = parameterIndex;
}

// Does nothing while unattached or if a manager is missing. The slider is disconnected before
// rebinding so it never stays on an earlier connection's property, and it gets -1 when no
// connection exists. The dropdown is hidden on every full pass.
void QXVModulationRenderer::updateModulationState()
{
    if (mParameterIndex == -1 || mProcessorInterface == nullptr)
        return;

    auto* parameters = mProcessorInterface->getParameterManagerInterface();
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr;
    auto* modulation = mProcessorInterface->getModulationManager();
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    if (parameter == nullptr || modulation == nullptr || graph == nullptr)
        return;

    const auto& info = parameter->getParamInfo();
    const auto current = modulation->getModulationHighlightState()->getCurrentModulator();
    const auto modulator = info.isModulatable && graph->connectionExists (-1, 0, info.nodeID, info.modulationChannelOffset + current) ? current : -1;

    if (mModulationSlider != nullptr)
    {
        mModulationSlider->disconnectFromNodes();
        mModulationSlider->mModulatorIndex = modulator;
        if (modulator != -1)
            mModulationSlider->setNodePropertyID (info.nodeID, info.getModIdentifier (QXVParamInfo::ModAmount, modulator));
    }
    if (mAssignmentDropdown != nullptr)
        mAssignmentDropdown->setVisible (false);
}
