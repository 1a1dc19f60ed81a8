#pragma once

#include "frame/OrbitoneAudioProcessor.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVMessageListener.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "presets/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "ui/views/QXVEffectPanelBase.h"
#include "ui/views/QXVEffectPanelPresetBar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace orbitone::test::presetbar
{
constexpr int EFFECT_NODE = 3;
inline const juce::String GROUP { "Orbitone" };

// The real plug-in, counting the output fades that loads ask for.
class FadeSpyProcessor : public OrbitoneAudioProcessor
{
public:
    ~FadeSpyProcessor() override = default;
    void waitForFadeout() override
    {
        ++fadeOuts;
        OrbitoneAudioProcessor::waitForFadeout();
    }
    void fadeIn() override
    {
        ++fadeIns;
        OrbitoneAudioProcessor::fadeIn();
    }
    std::atomic<int> fadeOuts { 0 };
    std::atomic<int> fadeIns { 0 };
};

// The smallest effect panel: the effect node and its sub-preset group.
class TestPanel : public QXVEffectPanelBase
{
public:
    TestPanel (QXVProcessorInterface* processor, QXVEffectPanelType type) : QXVEffectPanelBase (processor, type, {}, nullptr, 0)
    {
        setNodeId (EFFECT_NODE);
    }
    void resetNode() override {}
    void connectToNode() override {}
    juce::String getSubPresetGroupName() override { return GROUP; }
};

// Records the message identifiers of interest, in order.
struct MessageLog
{
    MessageLog (QXVProcessorInterface* processor, const juce::StringArray& identifiers) : listener (processor)
    {
        listener.onMessage = [this] (const QXVMessage* message) { received.add (message->identifier); };
        for (const auto& identifier : identifiers)
            listener.listenToMessage (identifier);
    }
    QXVMessageListener listener;
    juce::StringArray received;
};

// A processor with an empty sub-preset tree, and helpers that write sub-preset files into it.
class SubPresetTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
        processor = std::make_unique<FadeSpyProcessor>();
    }
    void TearDown() override
    {
        processor.reset();
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
    }

    // A sub-preset file at a path below the group's folder whose stored name is its file name.
    juce::File writeSubPreset (const juce::String& relativePath)
    {
        const auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (relativePath);
        auto& actions = *processor->getPresetManagerInterface()->getSubPresetActions();
        const auto previous = subPresetName();
        auto tree = actions.getStandardSubPreset (EFFECT_NODE, file.getFileNameWithoutExtension());
        setSubPresetName (previous);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (tree.toXmlString());
        return file;
    }

    juce::ValueTree& effectState() { return processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState(); }
    juce::String subPresetName() { return effectState()[QXVSubPresetActions::SUB_PRESET_NAME].toString(); }
    void setSubPresetName (const juce::String& name) { effectState().setProperty (QXVSubPresetActions::SUB_PRESET_NAME, name, nullptr); }

    std::unique_ptr<FadeSpyProcessor> processor;
};
} // namespace orbitone::test::presetbar
