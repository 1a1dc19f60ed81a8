#pragma once

#include "frame/QXVProcessorAccess.h"

#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Sub-presets: the sound of one graph node (its state tree and its parameters) without the graph
// around it, kept as files in the folder of a sub-preset type. Lists those files, builds a
// sub-preset from a running node, loads one through a load function, and makes popup-menu items for
// them. Message thread.
class QXVSubPresetActions : public QXVProcessorAccess
{
public:
    // Takes a loaded tree and returns the step that applies it, or none when it refuses the tree:
    // a refusal is known before anything fades or changes.
    using LoadFunction = std::function<std::function<void()> (const juce::ValueTree&)>;

    explicit QXVSubPresetActions (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}

    // Every sub-preset file of the type: the folders below the type's folder in name order, each
    // folder's own files in name order. Files lying in the type's folder itself are not listed.
    juce::Array<juce::File> _getMasterFileList (juce::String type);

    // Loads one file through the load function; a missing or unreadable file changes nothing, and an
    // unreadable one, or one the load function refuses, queues a notification saying so.
    void loadSubPreset (juce::File& file, LoadFunction load, juce::String type, bool fade);
    LoadFunction getStandardSubPresetLoadFunction (int nodeID);
    // The node's sub-preset as it runs, saved under the name; the node's current sub-preset takes the name.
    juce::ValueTree getStandardSubPreset (int nodeID, juce::String name);
    juce::PopupMenu::Item constructItemForPopupMenu (int itemId, const juce::File& file, const juce::String& currentName);

    // The step that applies a loaded sub-preset to the node, or none, changing nothing, when the tree
    // holds no node properties or holds more than a state saved after it could take back.
    std::function<void()> _prepareSubPreset (int nodeID, const juce::ValueTree& tree);
    // Prepares and applies at once; false when the tree was refused.
    bool _applySubPreset (int nodeID, const juce::ValueTree& tree);
    // The "Error loading preset" card for a file the user chose that could not be loaded.
    void _reportUnloadable (const juce::File& file);

    // Marks a sub-preset about to be written to a file with the product and version that wrote it.
    static void stampFileMeta (juce::ValueTree& subPreset);

    static inline const juce::Identifier NODE_PROPERTIES { "Node_Properties" };
    static inline const juce::Identifier PARAMETERS { "Parameters" };
    static inline const juce::Identifier META { "Meta" };
    static inline const juce::Identifier BYPASSED { "Bypassed" };
    static inline const juce::Identifier SUB_PRESET_NAME { "SubPresetName" };
};
