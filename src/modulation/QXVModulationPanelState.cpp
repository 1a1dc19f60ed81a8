/*
 * Checks, one step after another, that a parameter's modulation connection to a modulator exists
 * and that the modulator is one listed for a panel, then posts SHOW_MODULATOR_QUICK_VIEW on the
 * bus only if every check passes.
 */
#include "QXVModulationPanelState.h"

#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <algorithm>

void QXVModulationPanelState::openModPanelFromConnectionIfPossible (int parameterIndex, int modulatorIndex)
{
    if (parameterIndex < 0 || modulatorIndex < 0)
        return;

    auto* processor = getProcessorInterface();
    auto* parameter = processor->getParameterManagerInterface()->getParameterForID (parameterIndex);
    if (parameter == nullptr)
        return;

    const auto& info = parameter->getParamInfo();
    auto* graph = processor->getAudioGraphManagerInterface();
    // The connection is looked up from node -1, output 0, to the parameter's node at the
    // modulator's index shifted by the parameter's channel offset, e.g. modulator 2 with offset 4
    // checks channel 6.
    if (! info.isModulatable || ! graph->connectionExists (-1, 0, info.nodeID, modulatorIndex + info.modulationChannelOffset))
        return;

    if (std::find (mPanelModulators.begin(), mPanelModulators.end(), modulatorIndex) == mPanelModulators.end())
        return;

    if (mShownModulator < 0 || mShownModulator == modulatorIndex)
        return;

    if (info.nodeID == -1 || graph->getNodeProcessor (-1) == nullptr)
        return;

    processor->getMessageManagerInterface()->postMessage ("SHOW_MODULATOR_QUICK_VIEW", modulatorIndex);
}
