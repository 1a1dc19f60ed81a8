#include "QXVSubPresetActions.h"
#include "QXVPresetLoadCheck.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVLogger.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSharedDefines.h"
#include "frame/QXVStoredXmlWriter.h"
#include "frame/QXVStringHelpers.h"
#include "frame/QXVVersion.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVAnalyticsManagerInterface.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "presets/QXVPresetActions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The node's type name: the entry of the type table its state is named after ("QXVOrbitoneNode" for
// the state "QXVOrbitoneNode_Main").
juce::String nodeTypeNameOf (QXVProcessorNodeBase& node)
{
    const auto stateType = node.getNodeState().getType().toString();
    for (const auto& typeName : QXVNodeDefines::NodeTypeString)
        if (stateType == typeName || stateType.startsWith (typeName + "_"))
            return typeName;
    return "ERROR";
}
} // namespace

juce::Array<juce::File> QXVSubPresetActions::_getMasterFileList (juce::String type)
{
    const auto folder = QXVFolderManager::getSubPresetsFolder (type);

    juce::Array<juce::File> files;
    for (const auto& subFolder : QXVFolderManager::getFoldersBelow (folder))
        files.addArray (QXVFolderManager::getXmlFiles (subFolder, false));
    return files;
}

void QXVSubPresetActions::loadSubPreset (juce::File& file, LoadFunction load, juce::String type, bool fade)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    // Read before anything fades or changes: a file that is no document leaves the sound alone.
    // A document without node properties is no sub-preset either: the node refuses it, so nothing
    // would change, and the user is told so instead of seeing a load that did nothing.
    const auto document = QXVPresetActions::_parsePresetFile (file);
    if (document == nullptr || document->getChildByName (NODE_PROPERTIES.toString()) == nullptr)
    {
        QXVLogger::writeToLogStatic ("Sub-preset file could not be read: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        _reportUnloadable (file);
        return;
    }
    const auto tree = QXVGuardedXmlReader::toValueTree (*document);

    // A tree the node refuses leaves the sound alone: no fade for a load that will not happen.
    std::function<void()> apply = [] {};
    if (load)
        apply = load (tree);
    if (! apply)
    {
        _reportUnloadable (file);
        return;
    }

    auto* processor = getProcessorInterface();
    if (fade)
        processor->waitForFadeout();
    apply();
    if (fade)
        processor->fadeIn();
    processor->getMessageManagerInterface()->postMessage ("SUB_PRESET_LOAD_FINISHED", type);
    if (auto* analytics = processor->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (QXVEventType::SubPresetLoaded);
}

QXVSubPresetActions::LoadFunction QXVSubPresetActions::getStandardSubPresetLoadFunction (int nodeID)
{
    return [this, nodeID] (const juce::ValueTree& tree) { return _prepareSubPreset (nodeID, tree); };
}

void QXVSubPresetActions::_reportUnloadable (const juce::File& file)
{
    // The user chose it: say why nothing changed, as the other preset failures do.
    auto* processor = getProcessorInterface();
    if (auto* issues = processor != nullptr ? processor->getActionableIssueManager() : nullptr)
        issues->addActionableIssue (std::make_shared<QXVIssues::Notification> (processor, "Error loading preset",
                                                                               "\"" + file.getFileName() + "\" is either corrupted or unknown file format.",
                                                                               "Please choose another preset.", QXVIssueIcons::getUrgentIcon()),
                                    true, true);
}

bool QXVSubPresetActions::_applySubPreset (int nodeID, const juce::ValueTree& tree)
{
    const auto apply = _prepareSubPreset (nodeID, tree);
    if (apply)
        apply();
    return apply != nullptr;
}

std::function<void()> QXVSubPresetActions::_prepareSubPreset (int nodeID, const juce::ValueTree& tree)
{
    auto* processor = getProcessorInterface();
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeID);
    if (node == nullptr)
        return {};

    // Without node properties there is nothing to replace the node's state with; copying from nothing
    // would wipe it, locked properties and bypass included.
    auto properties = tree.getChildWithName (NODE_PROPERTIES).createCopy();
    if (! properties.isValid())
    {
        QXVLogger::writeToLogStatic ("Sub-preset without node properties refused for node " + juce::String (nodeID), QXVLogLevel::WARN_LEVEL);
        return {};
    }
    const auto parameters = tree.getChildWithName (PARAMETERS);

    auto& state = node->getNodeState();

    // The node keeps its bypass state whatever the file says, and the mappings it runs unless the
    // file names its own.
    if (state.hasProperty (BYPASSED))
        properties.setProperty (BYPASSED, state[BYPASSED], nullptr);
    for (auto* hostParameter : processor->getProcessor()->getParameters())
    {
        auto* parameter = dynamic_cast<QXVParameter*> (hostParameter);
        if (parameter == nullptr)
            continue;
        const auto& info = parameter->getParamInfo();
        const auto& mappingProperty = info.currentMappingPropertyID;
        if (info.nodeID == nodeID && mappingProperty.isValid() && ! properties.hasProperty (mappingProperty) && state.hasProperty (mappingProperty))
            properties.setProperty (mappingProperty, state[mappingProperty], nullptr);
    }

    // What the node keeps must come back from the state and the sub-presets saved after it.
    if (auto* check = QXVPresetLoadCheck::of (processor))
    {
        if (const auto refusal = check->checkSubPresetLoad (nodeID, *QXVStoredXmlWriter::createXml (properties));
            refusal != QXVGuardedXmlReader::Refusal::None)
        {
            QXVLogger::writeToLogStatic ("Sub-preset refused for node " + juce::String (nodeID) + ": " + QXVGuardedXmlReader::describe (refusal)
                                             + " once written back",
                                         QXVLogLevel::WARN_LEVEL);
            return {};
        }
    }

    return [processor, node, nodeID, properties, parameters] {
        node->suspendProcessing (true);
        node->stateInformationAboutToChange();
        node->copyValueTree (properties, false);
        node->stateInformationUpdated (false);
        processor->getParameterManagerInterface()->setParameterSubPresetValueTree (parameters, nodeID);
        node->reset();
        node->suspendProcessing (false);
    };
}

juce::ValueTree QXVSubPresetActions::getStandardSubPreset (int nodeID, juce::String name)
{
    auto* processor = getProcessorInterface();
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeID);
    if (node == nullptr)
        return {};

    node->getNodeState().setProperty (SUB_PRESET_NAME, name, nullptr);

    juce::ValueTree root (nodeTypeNameOf (*node));
    juce::ValueTree meta (META), properties (NODE_PROPERTIES), parameters (PARAMETERS);
    root.appendChild (meta, nullptr);
    root.appendChild (properties, nullptr);
    root.appendChild (parameters, nullptr);

    node->prepareStateInformation();
    properties.copyPropertiesAndChildrenFrom (node->getNodeState(), nullptr);
    properties.removeProperty (BYPASSED, nullptr);
    parameters.copyPropertiesAndChildrenFrom (processor->getParameterManagerInterface()->getParameterSubPresetValueTree (nodeID), nullptr);
    return root;
}

juce::PopupMenu::Item QXVSubPresetActions::constructItemForPopupMenu (int itemId, const juce::File& file, const juce::String& currentName)
{
    juce::PopupMenu::Item item (QXVStringHelpers::toCapitalizedCase (file.getFileNameWithoutExtension(), true, true));
    item.itemID = itemId;
    item.isTicked = currentName.isNotEmpty() && item.text.toUpperCase() == currentName.toUpperCase();
    return item;
}

void QXVSubPresetActions::stampFileMeta (juce::ValueTree& subPreset)
{
    static const juce::Identifier productId { "PRODUCT_ID" };
    auto meta = subPreset.getOrCreateChildWithName (META, nullptr);
    meta.setProperty (productId, QXVPresetActions::PRODUCT_ID, nullptr);
    meta.setProperty (QXVPresetActions::VERSION_ATTRIBUTE, QXVVersion::VERSION, nullptr);
}
