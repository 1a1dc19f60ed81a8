#pragma once

#include "processor/OrbitoneAudioProcessor.h"
#include "ui/views/QXVEffectPanelBase.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <memory>

namespace orbitone::test::effectpanel
{
constexpr int EFFECT_NODE = 3;

// The smallest concrete panel: the effect's backplate, and the strip knobs made children as a
// concrete panel does when it binds them.
class TestPanel : public QXVEffectPanelBase
{
public:
    explicit TestPanel (QXVProcessorInterface* processor)
        : QXVEffectPanelBase (processor, QXVEffectPanelType::FullTopBar, {}, BinaryData::Orbitone_Backplate_png,
                              (std::size_t) BinaryData::Orbitone_Backplate_pngSize)
    {
        setNodeId (EFFECT_NODE);
        addAndMakeVisible (*mInputKnob);
        addAndMakeVisible (*mDryWetKnob);
        addAndMakeVisible (*mOutputKnob);
    }
    void resetNode() override {}
    void connectToNode() override {}
    juce::String getSubPresetGroupName() override { return "Orbitone"; }
};

// The real plug-in: the knobs and buttons need its managers.
struct WithProcessor : ::testing::Test
{
    std::unique_ptr<OrbitoneAudioProcessor> processor { dynamic_cast<OrbitoneAudioProcessor*> (createPluginFilter()) };
};
} // namespace orbitone::test::effectpanel
