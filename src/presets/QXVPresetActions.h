#pragma once

#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVProcessorAccess.h"

#include <functional>
#include <memory>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace QXVIssues
{
class IssueBase;
}

// The state sections of the plug-in state and of full preset files.
enum class PresetSection
{
    NodeProperties = 0,
    ProcessorGroupStates,
    ProcessorGroupBankStates,
    Parameters,
    GlobalProperties,
    Connections
};

inline const juce::StringArray PresetSectionStrings { "Node_Properties", "Processor_Group_States", "Processor_Group_Bank_States",
                                                      "Parameters",      "Global_Properties",      "Connections" };

// Builds the state sections from the running plug-in, applies them, and loads whole presets: a tree
// the host restores or a preset file the user picks. A load either applies everything the preset
// holds, in a fixed order with the output faded out, or is refused with a notification before
// anything changes. Message thread (the state chunk defers host restores to it).
class QXVPresetActions : public QXVProcessorAccess
{
public:
    explicit QXVPresetActions (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface) {}
    ~QXVPresetActions() { masterReference.clear(); }

    juce::ValueTree _getPresetSection (PresetSection section);
    // An invalid tree stands for a missing section.
    void _setPresetSection (PresetSection section, const juce::ValueTree& tree, bool isRestoringState);

    // isRestoringState: the host restores a saved state. Locks are then ignored and no preset load is
    // counted.
    void setCurrentPresetData (const juce::ValueTree& preset, bool isRestoringState, juce::File file, juce::String name,
                               juce::String uid, juce::String pack);
    void loadDiskBasedPresetFile (juce::File file, juce::String pack);

    // Whether a preset of this version may be loaded; queues the "Update required" notification when
    // it may not. Any thread.
    bool _acceptPresetVersion (const juce::String& version);

    // The document of a preset file, held to the limits of the state chunk; null when the file cannot
    // be read or is not such a document.
    static std::unique_ptr<juce::XmlElement> _parsePresetFile (const juce::File& file);

    // Preset files are a few kilobytes; anything far beyond that is no preset.
    static constexpr juce::int64 MAX_PRESET_FILE_BYTES = 4 * 1024 * 1024;
    static constexpr int MAX_ELEMENTS = 1024;
    static constexpr int MAX_ELEMENT_DEPTH = 64;
    static constexpr int MAX_ATTRIBUTES_PER_ELEMENT = 256;
    static constexpr int MAX_ATTRIBUTES = 4096;
    static constexpr int MAX_ATTRIBUTE_VALUE_BYTES = 64 * 1024;
    // States, full presets and sub-presets: everything that becomes the plug-in's state.
    static constexpr QXVGuardedXmlReader::Limits STATE_LIMITS { MAX_PRESET_FILE_BYTES,      MAX_ELEMENT_DEPTH, MAX_ELEMENTS,
                                                                MAX_ATTRIBUTES_PER_ELEMENT, MAX_ATTRIBUTES,    MAX_ATTRIBUTE_VALUE_BYTES };

    // Whether a preset or state of this version is too new to load: only a well-formed three-part
    // version whose major number is above this plug-in's counts.
    static bool isVersionTooNew (const juce::String& version);

    // The product of the presets and states this plug-in writes ("Meta"'s PRODUCT_ID).
    static inline const juce::String PRODUCT_ID { "orbitone" };
    static inline const juce::String META_NAME { "Meta" };
    static inline const juce::String APP_STATE_NAME { "App_State" };
    static inline const juce::Identifier VERSION_ATTRIBUTE { "VERSION" };
    static inline const juce::Identifier UUID_ATTRIBUTE { "UUID" };

private:
    void _applyNodeProperties (const juce::ValueTree& section, bool isRestoringState);
    void _postMessage (const juce::String& identifier, const juce::var& payload = {});
    // Builds and queues the issue on the message thread after the caller has returned; nothing
    // happens when the instance is gone by then.
    void _addIssueLater (std::function<std::shared_ptr<QXVIssues::IssueBase>()> makeIssue);

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVPresetActions)
};
