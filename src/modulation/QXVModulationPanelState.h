#pragma once

#include "frame/QXVProcessorAccess.h"

#include <vector>

// Which modulators have a panel of their own and which panel is shown. This product has no
// modulator panels, so the state keeps its initial values and never asks for a panel.
class QXVModulationPanelState : public QXVProcessorAccess
{
public:
    explicit QXVModulationPanelState (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

    // Asks the editor to show the modulator's panel when the connection exists and another
    // modulator's panel is showing.
    void openModPanelFromConnectionIfPossible (int parameterIndex, int modulatorIndex);

    const std::vector<int>& getPanelModulators() const noexcept { return mPanelModulators; }
    int getShownModulator() const noexcept { return mShownModulator; }

private:
    std::vector<int> mPanelModulators;
    int mShownModulator = -1;
};
