#pragma once

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVFolderManager.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVStoredXmlWriter.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "ui/views/QXVEffectPanelBase.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace orbitone::test::presetbar
{
constexpr int EFFECT_NODE = 3;
inline const juce::String GROUP { "Orbitone" };

// Passes every usage event on to the plug-in's own manager, counting the sub-preset saves.
class AnalyticsSpy : public QXVAnalyticsManagerInterface
{
public:
    explicit AnalyticsSpy (QXVAnalyticsManagerInterface* real) : mReal (*real) {}
    void sendEvent (std::string_view name, QXVJsonWrap payload) override { mReal.sendEvent (name, std::move (payload)); }
    nlohmann::json& getCache() override { return mReal.getCache(); }
    void completeSessionFunnel (QXVFunnelCompletion completion) override { mReal.completeSessionFunnel (completion); }
    void pushSessionEvent (QXVEventType type) override
    {
        if (type == QXVEventType::SubPresetSaved)
            ++subPresetSaves;
        mReal.pushSessionEvent (type);
    }
    void pushClickEvent (std::string_view name, QXVJsonWrap payload) override { mReal.pushClickEvent (name, std::move (payload)); }
    void pushActiveAudioGenerated (float seconds) override { mReal.pushActiveAudioGenerated (seconds); }
    void pushEditEvent (QXVCreationEditType type) override { mReal.pushEditEvent (type); }

    std::atomic<int> subPresetSaves { 0 };

private:
    QXVAnalyticsManagerInterface& mReal;
};

// The real plug-in, counting the output fades that loads ask for and the sub-preset saves.
class FadeSpyProcessor : public OrbitoneAudioProcessor
{
public:
    ~FadeSpyProcessor() override = default;
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return &analytics; }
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
    AnalyticsSpy analytics { OrbitoneAudioProcessor::getAnalyticsManagerInterface() };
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
        listener.onMessage = [this] (const QXVMessage* message) {
            received.add (message->identifier);
            firstPayloads.add (message->payload1);
        };
        for (const auto& identifier : identifiers)
            listener.listenToMessage (identifier);
    }
    QXVMessageListener listener;
    juce::StringArray received;
    juce::Array<juce::var> firstPayloads;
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
        file.replaceWithText (QXVStoredXmlWriter::toText (tree));
        return file;
    }

    juce::ValueTree& effectState() { return processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState(); }
    juce::String subPresetName() { return effectState()[QXVSubPresetActions::SUB_PRESET_NAME].toString(); }
    void setSubPresetName (const juce::String& name) { effectState().setProperty (QXVSubPresetActions::SUB_PRESET_NAME, name, nullptr); }

    std::unique_ptr<FadeSpyProcessor> processor;
};

// A bar on its panel, as the effect view holds it, optionally in a window for mouse clicks.
class PresetBar : public SubPresetTree
{
protected:
    // The panel holds the bar at (0, 1) and the panel's width, as the effect view does.
    QXVEffectPanelPresetBar& makeBar (QXVEffectPanelType type = QXVEffectPanelType::FullTopBar)
    {
        panel = std::make_unique<TestPanel> (processor.get(), type);
        auto bar = std::make_unique<QXVEffectPanelPresetBar> (processor.get(), panel.get(), QXVFXGlobalOptionsConfig {});
        auto& result = *bar;
        panel->setPresetBar (std::move (bar));
        panel->setSize (746, 40);
        return result;
    }

    void TearDown() override
    {
        window.reset();
        panel.reset();
        SubPresetTree::TearDown();
    }

    void show() { window = std::make_unique<TestWindow> (*panel, 746, 40, background); }

    void click (juce::Component& button) { window->click (button, button.getLocalBounds().getCentre().toFloat()); }

    static inline const juce::Colour background { 0xFF131619 };
    std::unique_ptr<TestPanel> panel;
    std::unique_ptr<TestWindow> window;
};
} // namespace orbitone::test::presetbar
