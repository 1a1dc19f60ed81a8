#pragma once

#include "presetbar/PresetBarFixture.h"

#include "frame/QXVGlobalInfoInterface.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace orbitone::test::settings
{
using presetbar::EFFECT_NODE;
using presetbar::GROUP;
using presetbar::TestPanel;

// Counts the usage events of interest and sends nothing.
class UsageEventCounter : public QXVAnalyticsManagerInterface
{
public:
    void sendEvent (std::string_view, QXVJsonWrap) override {}
    nlohmann::json& getCache() override { return cache; }
    void completeSessionFunnel (QXVFunnelCompletion) override {}
    void pushSessionEvent (QXVEventType type) override { sessionEvents += (type == QXVEventType::SubPresetLoaded ? 1 : 0); }
    void pushClickEvent (std::string_view, QXVJsonWrap) override {}
    void pushActiveAudioGenerated (float) override {}
    void pushEditEvent (QXVCreationEditType) override {}

    nlohmann::json cache;
    std::atomic<int> sessionEvents { 0 };
};

// The real plug-in, counting the output fades and sub-preset load events, with a load value the
// test sets and a record of the load-measurement switch.
class SpyProcessor : public presetbar::FadeSpyProcessor
{
public:
    QXVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return &events; }
    float getCurrentCPUUsage() override { return load.load(); }
    void setCPUProfilingActive (bool active) override
    {
        profiling = active;
        OrbitoneAudioProcessor::setCPUProfilingActive (active);
    }

    std::atomic<float> load { 0.0f };
    std::atomic<bool> profiling { false };
    UsageEventCounter events;
};

using presetbar::MessageLog;

// A fresh machine (no settings file, no sub-presets) and the real plug-in on it.
class FreshMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
        // Settings are machine-wide and outlive a processor: start every test without a settings file.
        processor = std::make_unique<SpyProcessor>();
        const auto settingsFile = settings().getGlobalSettingsFile();
        processor.reset();
        settingsFile.deleteFile();
        processor = std::make_unique<SpyProcessor>();
    }
    void TearDown() override
    {
        processor.reset();
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
    }

    QXVGlobalInfoInterface& settings() { return *processor->getGlobalInfo(); }
    // Developer mode is read when the settings load, as at a start of the host.
    void setDevMode (bool on)
    {
        settings().setSetting ("DEV_FEATURES_MODE", on);
        settings().saveToDisk();
        settings().loadFromDisk();
    }

    juce::ValueTree& effectState() { return processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState(); }
    juce::String subPresetName() { return effectState()[QXVSubPresetActions::SUB_PRESET_NAME].toString(); }
    void setSubPresetName (const juce::String& name) { effectState().setProperty (QXVSubPresetActions::SUB_PRESET_NAME, name, nullptr); }

    // A sub-preset file below the group's folder holding the node's sound with one parameter set,
    // stored under the file's name; the node's own sound is left as it was.
    juce::File writeSubPreset (const juce::String& relativePath, int parameter, float normalised)
    {
        const auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (relativePath);
        auto& actions = *processor->getPresetManagerInterface()->getSubPresetActions();
        const auto previousName = subPresetName();
        const auto previousValue = parameterValue (parameter);
        setParameter (parameter, normalised);
        auto tree = actions.getStandardSubPreset (EFFECT_NODE, file.getFileNameWithoutExtension());
        setSubPresetName (previousName);
        setParameter (parameter, previousValue);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (QXVStoredXmlWriter::toText (tree));
        return file;
    }

    float parameterValue (int index) { return processor->getParameters()[index]->getValue(); }
    void setParameter (int index, float normalised) { processor->getParameters()[index]->setValueNotifyingHost (normalised); }

    std::unique_ptr<SpyProcessor> processor;
};

// The items of a menu, submenus indented below their entry ("Name>"), separators as "---",
// ticked items with a leading "*".
inline juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "---");
            continue;
        }
        lines.add (indent + (item.isTicked ? "*" : "") + item.text + (item.subMenu != nullptr ? ">" : ""));
        if (item.subMenu != nullptr)
            lines.addArray (describe (*item.subMenu, indent + "  "));
    }
    return lines;
}

// The ticked items anywhere in the menu, top to bottom.
inline juce::StringArray tickedItems (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    return ticked;
}

// The id of the item (not a submenu entry) with that text, anywhere in the menu; 0 when none.
inline int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu == nullptr)
            return it.getItem().itemID;
    return 0;
}
} // namespace orbitone::test::settings
