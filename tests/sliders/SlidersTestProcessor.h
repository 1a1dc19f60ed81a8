#pragma once

#include "toolkit/ToolkitTestProcessor.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"

// The real processor with helpers for the level meters: the effect node's published levels, set as the audio
// thread would, and the frame rate of the machine-wide settings.
struct SlidersTestProcessor : ToolkitTestProcessor
{
    static constexpr int effectNode = 3;

    QXVProcessorNodeBase& node() { return *getAudioGraphManagerInterface()->getNodeProcessor (effectNode); }

    void publish (const juce::String& key, float peak) { node().mMeterValues.at (key).store (peak); }
    void publishInput (float left, float right)
    {
        publish (QXVProcessorNodeBase::INPUT_AMP_LEFT, left);
        publish (QXVProcessorNodeBase::INPUT_AMP_RIGHT, right);
    }
    void publishOutput (float left, float right)
    {
        publish (QXVProcessorNodeBase::OUTPUT_AMP_LEFT, left);
        publish (QXVProcessorNodeBase::OUTPUT_AMP_RIGHT, right);
    }

    // 15, 30 or 60 frames per second.
    void setFrameRate (double hz)
    {
        const auto& rates = QXVGlobalInfoDefines::FRAME_RATES;
        const auto index = (int) (std::find (rates.begin(), rates.end(), hz) - rates.begin());
        getGlobalInfo()->setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, index);
    }
};
