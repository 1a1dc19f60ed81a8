/*
 * Turns the running plug-in into its six preset sections and back, and loads whole presets, either
 * as a tree the host restores or as a preset file the user picks. A file load parses the file with
 * _parsePresetFile, takes the UUID from its Meta child and asks the processor's QXVPresetLoadCheck
 * whether the result would read back. It then hands the converted tree to setCurrentPresetData.
 * That method first refuses a too-new version, then fades out, fills the current-preset record,
 * applies every section with graph rebuilds held off, resets the graph, posts the validation and
 * finished messages and fades back in. File failures are reported through _addIssueLater, so their
 * issues appear after the caller returns.
 */
#include "QXVPresetActions.h"
#include "QXVPresetLoadCheck.h"

#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVLogger.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVPresetManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVNodeBaseDefines.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "online/QXVYesNo.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "platform/QXVDesktopActions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Does nothing when the processor has no issue manager; the two flags are passed on as they are.
void addIssue (QXVProcessorInterface* processor, std::shared_ptr<QXVIssues::IssueBase> issue)
{
    if (auto* issues = processor->getActionableIssueManager())
        issues->addActionableIssue (std::move (issue), true, true);
}

} // namespace

//==============================================================================
juce::ValueTree QXVPresetActions::_getPresetSection (PresetSection section)
{
    auto* processor = getProcessorInterface();
    // The section's enum value indexes PresetSectionStrings, so the enum and the string list must
    // stay in the same order: Connections, value 5, gives "Connections".
    const auto sectionName = PresetSectionStrings[(int) section];

    switch (section)
    {
        case PresetSection::NodeProperties:
        {
            juce::ValueTree tree (sectionName);
            // Each node first writes its current state, then is stored as a child named after its
            // node ID, the same name _applyNodeProperties looks up when the section is read back.
            for (auto* node : processor->getAudioGraphManagerInterface()->getNodeProcessors())
            {
                node->prepareStateInformation();
                juce::ValueTree nodeTree (QXVNodeBaseDefines::getNodeName (node->getNodeID()));
                nodeTree.copyPropertiesAndChildrenFrom (node->getNodeState(), nullptr);
                tree.appendChild (nodeTree, nullptr);
            }
            return tree;
        }

        case PresetSection::Parameters:
            return processor->getParameterManagerInterface()->getParameterValueTree();

        case PresetSection::GlobalProperties:
            // A copy: the live settings tree must never be re-parented into a state or preset tree.
            return processor->getProcessorSettings()->getValueTree().createCopy();

        case PresetSection::Connections:
            return processor->getAudioGraphManagerInterface()->getConnectionsValueTree (sectionName);

        // The two group sections hold nothing here and fall through to the empty tree below.
        case PresetSection::ProcessorGroupStates:
        case PresetSection::ProcessorGroupBankStates:
            break;
    }

    // Reached only by the two group sections: an empty tree that carries just the section's name.
    return juce::ValueTree (sectionName);
}

void QXVPresetActions::_setPresetSection (PresetSection section, const juce::ValueTree& tree, bool isRestoringState)
{
    auto* processor = getProcessorInterface();

    // Each section goes to the part that owns it; anything a preset holds for the two group
    // sections is dropped.
    switch (section)
    {
        case PresetSection::NodeProperties:
            _applyNodeProperties (tree, isRestoringState);
            return;

        case PresetSection::Parameters:
            processor->getParameterManagerInterface()->setParameterValueTree (tree, isRestoringState);
            return;

        case PresetSection::GlobalProperties:
            processor->getProcessorSettings()->applySettingsSection (tree);
            return;

        case PresetSection::Connections:
            // The graph manager brings the product's default connections back when the section is
            // missing or holds others.
            processor->getAudioGraphManagerInterface()->setConnectionsValueTree (tree);
            return;

        case PresetSection::ProcessorGroupStates:
        case PresetSection::ProcessorGroupBankStates:
            return;
    }
}

// Walks the graph's nodes, not the section's children, so a child with no matching node is ignored
// and a node with no child is reset by initUserDefinedProperties instead of keeping its old
// values.
void QXVPresetActions::_applyNodeProperties (const juce::ValueTree& section, bool isRestoringState)
{
    auto* graph = getProcessorInterface()->getAudioGraphManagerInterface();
    for (auto* node : graph->getNodeProcessors())
    {
        const auto child = section.getChildWithName (QXVNodeBaseDefines::getNodeName (node->getNodeID()));

        // The graph renders a suspended node as silence and never calls it meanwhile.
        graph->setNodeSuspended (node->getNodeID(), true);
        node->stateInformationAboutToChange();
        // The node gets its own copy, so the preset's tree is not shared with the node's state.
        if (child.isValid())
            node->copyValueTree (child.createCopy(), isRestoringState);
        else
            node->initUserDefinedProperties();
        node->stateInformationUpdated (isRestoringState);
        graph->setNodeSuspended (node->getNodeID(), false);
    }
}

//==============================================================================
bool QXVPresetActions::isVersionTooNew (const juce::String& version)
{
    // The helpers compare this build's version with the given one first; only when they do not
    // already call it newer does the digit check below run.
    if (QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, version, true))
        return true;

    // The helpers call a part of more than nine digits malformed; as a major number it is still
    // larger than ours and must not wrap round to an old one.
    juce::StringArray parts;
    parts.addTokens (version, ".", {});
    const auto major = parts[0].trimCharactersAtStart ("0");
    // Example: "10000000000.1.2" has three parts and only digits and dots, and its major
    // "10000000000" has 11 digits, so it is too new; "0000000001.0.0" trims to "1" and is not;
    // "1.2" has two parts and stays false here.
    return parts.size() == 3 && version.containsOnly ("0123456789.") && major.length() > 9;
}

bool QXVPresetActions::_acceptPresetVersion (const juce::String& version)
{
    if (! isVersionTooNew (version))
        return true;

    QXVLogger::writeToLogStatic ("Preset of version " + version + " refused: newer than " + QXVVersion::VERSION, QXVLogLevel::WARN_LEVEL);
    // The issue is added at once, not deferred, and names only the major part: "3.1.0" reads
    // "Orbitone v3".
    addIssue (getProcessorInterface(),
              std::make_shared<QXVIssues::Notification> (
                  getProcessorInterface(), "Update required",
                  "This preset requires Orbitone v" + version.upToFirstOccurrenceOf (".", false, false) + " or later to load.",
                  "Please update and try again.", QXVIssueIcons::getBellIcon()));
    return false;
}

void QXVPresetActions::setCurrentPresetData (const juce::ValueTree& preset, bool isRestoringState, juce::File file, juce::String name,
                                             juce::String uid, juce::String pack)
{
    auto* processor = getProcessorInterface();
    // A preset with no Meta child or no VERSION reads as "0.0.0" and goes through the same check.
    const auto version = preset.getChildWithName (META_NAME).getProperty (VERSION_ATTRIBUTE, "0.0.0").toString();
    // A refusal returns before any message, fade or record change, so the running sound and record
    // stay as they were.
    if (! _acceptPresetVersion (version))
        return;

    _postMessage ("PRESET_LOAD_STARTED");
    // The start message goes out first, then the output is faded out before any state changes.
    processor->waitForFadeout();

    auto* graph = processor->getAudioGraphManagerInterface();
    // Rebuilds stay off while all sections are applied; they are turned back on and the graph
    // reset once everything is in.
    graph->setRebuildGraphOnChange (false);

    // The record is filled before the sections apply, so anything that reads it during the load
    // sees the new file, name, uid, pack and the preset's own version.
    auto* record = processor->getPresetManagerInterface()->getCurrentPresetInfo();
    record->file = file;
    record->name = name;
    record->identifier = uid;
    record->packName = pack;
    record->version = version;

    // With no App_State child, every lookup below yields an invalid tree, which counts as a
    // missing section: every node then gets initUserDefinedProperties.
    const auto appState = preset.getChildWithName (APP_STATE_NAME);
    for (auto section : { PresetSection::NodeProperties, PresetSection::ProcessorGroupStates, PresetSection::ProcessorGroupBankStates,
                          PresetSection::Parameters, PresetSection::GlobalProperties, PresetSection::Connections })
        _setPresetSection (section, appState.getChildWithName (PresetSectionStrings[(int) section]), isRestoringState);

    graph->setRebuildGraphOnChange (true);
    graph->resetGraph();

    // The validations read the loaded preset's version from the record while they run.
    _postMessage ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS", isRestoringState);
    // Once the validations have run, the record carries this build's version instead of the
    // file's.
    record->version = QXVVersion::VERSION;
    _postMessage ("PRESET_LOAD_FINISHED", isRestoringState);

    // A host restore is not counted as a preset load.
    if (! isRestoringState)
        if (auto* analytics = processor->getAnalyticsManagerInterface())
            analytics->pushSessionEvent (QXVEventType::PresetLoaded);

    processor->fadeIn();
}

void QXVPresetActions::loadDiskBasedPresetFile (juce::File file, juce::String pack)
{
    auto* processor = getProcessorInterface();
    const auto fileName = file.getFileName();

    // An empty path or a missing file stops before any reading, with a "locate" notification
    // instead of the "unreadable" one.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        _addIssueLater ([processor, fileName] {
            return std::make_shared<QXVIssues::Notification> (processor, "Unable to locate preset file", "\"" + fileName + "\"",
                                                              "Please check if preset exists and try again.",
                                                              QXVIssueIcons::getUrgentIcon());
        });
        return;
    }

    // Used both for a file that does not parse and for one the load check refuses; the
    // notification offers to reveal the file.
    const auto reportUnreadable = [this, processor, fileName, file] {
        _addIssueLater ([processor, fileName, file] {
            return std::make_shared<QXVIssues::YesNo> (
                processor, "Error loading preset", "\"" + fileName + "\" is either corrupted or unknown file format.",
                "Would you like to reveal the file?", [file] { QXVDesktopActions::get().revealToUser (file); }, nullptr, "Yes", "No", QXVIssueIcons::getUrgentIcon());
        });
    };

    const auto document = _parsePresetFile (file);
    if (document == nullptr)
    {
        reportUnreadable();
        return;
    }

    juce::String uid;
    // The UUID comes from the first child whose tag matches Meta without regard to case; it stays
    // empty when there is no Meta or no UUID attribute.
    for (auto* child : document->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (META_NAME))
        {
            uid = child->getStringAttribute (UUID_ATTRIBUTE);
            break;
        }
    }

    // What the load keeps must come back from the state and the sub-presets saved after it.
    const auto name = file.getFileNameWithoutExtension();
    // When the processor does not implement the check, this step is skipped and the file loads.
    if (auto* check = QXVPresetLoadCheck::of (processor))
    {
        if (const auto refusal = check->checkPresetLoad (*document, file.getFullPathName(), name, uid, pack);
            refusal != QXVGuardedXmlReader::Refusal::None)
        {
            QXVLogger::writeToLogStaticOnce ("Preset file not loaded (" + QXVGuardedXmlReader::describe (refusal) + " once written back): "
                                                 + file.getFullPathName(),
                                             QXVLogLevel::WARN_LEVEL);
            reportUnreadable();
            return;
        }
    }

    // Passed as a user load, not a restore; setCurrentPresetData can still refuse it by version
    // after this point.
    setCurrentPresetData (QXVGuardedXmlReader::toValueTree (*document), false, file, name, uid, pack);
}

void QXVPresetActions::_addIssueLater (std::function<std::shared_ptr<QXVIssues::IssueBase>()> makeIssue)
{
    // The destructor clears the master reference, so a deferred call finds no instance and neither
    // builds nor adds the issue.
    juce::WeakReference<QXVPresetActions> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, makeIssue = std::move (makeIssue)] {
        if (auto* actions = weakThis.get())
            addIssue (actions->getProcessorInterface(), makeIssue());
    });
}

std::unique_ptr<juce::XmlElement> QXVPresetActions::_parsePresetFile (const juce::File& file)
{
    // The same reader and limits as the host's state: a preset file is as untrusted as a project
    // from elsewhere, and only a plain file is read.
    auto read = QXVGuardedXmlReader::readFile (file, STATE_LIMITS);
    // A missing file is not logged here; every other failed read is logged along with its refusal.
    if (read.document == nullptr && read.refusal != QXVGuardedXmlReader::Refusal::Missing)
        QXVLogger::writeToLogStaticOnce ("Preset file not read (" + QXVGuardedXmlReader::describe (read.refusal) + "): " + file.getFullPathName(),
                                         QXVLogLevel::WARN_LEVEL);
    return std::move (read.document);
}

void QXVPresetActions::_postMessage (const juce::String& identifier, const juce::var& payload)
{
    // The payload is an empty var unless the caller passes one.
    getProcessorInterface()->getMessageManagerInterface()->postMessage (identifier, payload);
}
