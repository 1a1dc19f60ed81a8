/*
 * Shared helpers for the preset tests. Accessors reach a processor's preset actions, sub-preset
 * actions, analytics and the state tree of one graph node. changeSound pushes parameters, node
 * properties and processor settings off their defaults, so a save or load has something to carry.
 * presetTreeOf builds a preset document from the processor's live sections, and writeTree puts any
 * tree on disk. MessageRecorder hooks the processor's message listener and keeps what it hears for
 * later assertions.
 */
#pragma once

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVMessageListener.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVStoredXmlWriter.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVAnalyticsManager.h"
#include "online/QXVNewSessionFunnel.h"
#include "presets/QXVPresetActions.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"
#include "support/PluginInstances.h"

#include <memory>

namespace orbitone::test::presets
{
// Graph node index that every effect-state and sub-preset helper here addresses; the tests pass it
// wherever a node is named.
constexpr int EFFECT_NODE = 3;

using orbitone::test::makeProcessor;
using orbitone::test::stateOf;

inline QXVPresetActions& presetActionsOf (OrbitoneAudioProcessor& processor)
{
    return *processor.getPresetManagerInterface()->getPresetActions();
}

inline QXVSubPresetActions& subPresetActionsOf (OrbitoneAudioProcessor& processor)
{
    return *processor.getPresetManagerInterface()->getSubPresetActions();
}

inline juce::ValueTree& effectStateOf (OrbitoneAudioProcessor& processor)
{
    // Returns the node's state by reference, so properties set through it change the running node,
    // not a separate tree.
    return processor.getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState();
}

inline QXVAnalyticsManager& analyticsOf (OrbitoneAudioProcessor& processor)
{
    // Assumes the analytics interface is a QXVAnalyticsManager, since the tests read that class's
    // session funnel.
    return *dynamic_cast<QXVAnalyticsManager*> (processor.getAnalyticsManagerInterface());
}

// Preset loads the open usage session counted; 0 without an open session.
inline int presetLoadsCounted (OrbitoneAudioProcessor& processor)
{
    auto& analytics = analyticsOf (processor);
    // Asks hasOpenSessionFunnel first, so reading the count goes through _getSessionFunnel only
    // when a session is already open. The load-failure test calls _getSessionFunnel itself to open
    // one.
    return analytics.hasOpenSessionFunnel() ? analytics._getSessionFunnel()->mPresetsLoaded : 0;
}

// Every message of the given identifiers, in order, with its first payload value.
struct MessageRecorder
{
    MessageRecorder (OrbitoneAudioProcessor& processor, const juce::StringArray& identifiersToRecord) : listener (&processor)
    {
        // The callback captures this, so the recorder must stay at the address it was built at
        // while messages can arrive. identifiers and payloads grow together and stay
        // index-aligned.
        listener.onMessage = [this] (const QXVMessage* message) {
            identifiers.add (message->identifier);
            payloads.add (message->payload1);
            // The optional hook runs after the message is recorded, so it already finds it in both
            // arrays.
            if (onMessage)
                onMessage (message);
        };
        for (const auto& identifier : identifiersToRecord)
            listener.listenToMessage (identifier);
    }

    QXVMessageListener listener;
    juce::StringArray identifiers;
    juce::Array<juce::var> payloads;
    std::function<void (const QXVMessage*)> onMessage;
};

// Moves the sound away from the defaults: parameters, effect-node properties, processor settings.
inline void changeSound (OrbitoneAudioProcessor& processor, float amount)
{
    // Four of the parameters, not all of them, each set to the same normalised amount and
    // announced to the host.
    for (int index : { 0, 2, 8, 13 })
        processor.getParameters()[index]->setValueNotifyingHost (amount);
    auto& state = effectStateOf (processor);
    state.setProperty ("ShiftMode", 1, nullptr);
    state.setProperty ("MidSideActive", true, nullptr);
    state.setProperty ("FMSource", 2, nullptr);
    juce::ValueTree settings ("Global_Properties");
    settings.setProperty (QXVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
    settings.setProperty (QXVProcessorSettings::INTERNAL_BLOCK_SIZE, 3, nullptr);
    processor.getProcessorSettings()->applySettingsSection (settings);
}

// A full preset file as the preset bar saves one: "Meta", then "App_State" with the six sections.
inline juce::ValueTree presetTreeOf (OrbitoneAudioProcessor& processor, const juce::String& version = "1.2.0",
                                     const juce::String& uid = "0000-preset")
{
    juce::ValueTree root ("Orbitone");
    juce::ValueTree meta ("Meta");
    meta.setProperty ("VERSION", version, nullptr);
    meta.setProperty ("PRODUCT_ID", "orbitone", nullptr);
    meta.setProperty ("TAGS", "Bass;Dark", nullptr);
    meta.setProperty ("UUID", uid, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree appState ("App_State");
    // One child per preset section, in enum order. Each is a deep copy, so the document shares no
    // nodes with the live state.
    for (int i = 0; i < PresetSectionStrings.size(); ++i)
        appState.appendChild (presetActionsOf (processor)._getPresetSection ((PresetSection) i).createCopy(), nullptr);
    root.appendChild (appState, nullptr);
    return root;
}

inline juce::File writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    // Creates the parent folder first, so the write does not rely on it existing. The file is
    // returned, so callers can write it and keep it in one expression.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (QXVStoredXmlWriter::toText (tree));
    return file;
}
} // namespace orbitone::test::presets
