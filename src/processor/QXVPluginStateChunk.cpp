#include "QXVPluginStateChunk.h"

#include "QXVProcessorBase.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVProcessorSettings.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVNodeBaseDefines.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManager.h"
#include "parameters/QXVParameterManagerInterface.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVLogger.h"
#include "frame/QXVPresetManagerInterface.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVSharedDefines.h"
#include "frame/QXVStoredNumber.h"
#include "frame/QXVStoredXmlWriter.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::String META_NAME { "Meta" };
const juce::String APP_STATE_NAME { "App_State" };
const juce::Identifier UUID_ATTRIBUTE { "UUID" };
const juce::Identifier PRODUCT_ID_ATTRIBUTE { "PRODUCT_ID" };
const juce::Identifier VERSION_ATTRIBUTE { "VERSION" };
const juce::String PRESET_FILE_PATH { "preset_file_path" };
const juce::String PRESET_FILE_NAME { "preset_file_name" };
const juce::String PRESET_FILE_PACK { "preset_file_pack" };
const juce::String PRESET_FILE_UID { "preset_file_uid" };

// The message thread's own work, or a thread that holds it paused. Takes no lock: the audio thread
// asks too.
bool mayTouchStateTrees()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;
    return nullptr;
}

// The first child of exactly this name, as the preset load finds its sections in the tree (JUCE's
// own look-up ignores letter case, and asserts when that is what made it match).
template <typename Element>
Element* findChildExactly (Element* parent, const juce::String& tagName)
{
    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            if (child->getTagName() == tagName)
                return child;
    return nullptr;
}

// The text of a block as the reader takes it: cut to the bytes present and at a zero byte.
std::string_view textOfBlock (const void* data, int sizeInBytes)
{
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto* bytes = static_cast<const char*> (data) + 8;
    return { bytes, ::strnlen (bytes, (size_t) juce::jmin (sizeInBytes - 8, storedLength)) };
}

// A host may offer the same chunk again and again: it is reported the first time.
void reportRefusedOnce (std::string_view text, QXVGuardedXmlReader::Refusal refusal, bool asWrittenBack)
{
    static std::atomic<size_t> lastRefused { 0 };
    const auto refused = std::hash<std::string_view>() (text) ^ (size_t) refusal ^ (asWrittenBack ? 0x9e3779b9u : 0u);
    if (lastRefused.exchange (refused) != refused)
        QXVLogger::writeToLogStatic ("State chunk of " + juce::String ((juce::int64) text.size()) + " bytes not restored: "
                                         + QXVGuardedXmlReader::describe (refusal) + (asWrittenBack ? " once written back" : ""),
                                     QXVLogLevel::ERROR_LEVEL);
}

struct PresetRecord
{
    juce::File file;
    juce::String name, pack, uid;
};

// The current-preset values a restore takes from its "session_preset_meta" element.
PresetRecord presetRecordOf (const juce::XmlElement* presetMeta)
{
    const auto attribute = [presetMeta] (const juce::String& name, const juce::String& fallback) {
        return presetMeta != nullptr && presetMeta->hasAttribute (name) ? presetMeta->getStringAttribute (name) : fallback;
    };

    PresetRecord record;
    // Only an absolute path names a file; anything else in a damaged chunk means no file.
    const auto path = attribute (PRESET_FILE_PATH, {});
    record.file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    record.name = attribute (PRESET_FILE_NAME, "Default");
    if (record.name.isEmpty() && record.file != juce::File() && record.file.existsAsFile())
        record.name = record.file.getFileNameWithoutExtension();
    record.uid = attribute (PRESET_FILE_UID, "NA");
    record.pack = attribute (PRESET_FILE_PACK, "User");
    return record;
}

using Extent = QXVStoredStateBudget::Extent;
// The most the plug-in itself writes in a value: a number or a flag; an identifier; a name it takes
// from a file and a path (up to 255 and 4096 bytes, each byte written as a reference at worst: a
// byte of another encoding becomes U+FFFD, "&#65533;").
constexpr Extent NUMBER_RESERVE { 24, 0, 24 };
constexpr Extent IDENTIFIER_RESERVE { 64, 0, 64 };
constexpr Extent NAME_RESERVE { 8 * 255, 255, 3 * 255 };
constexpr Extent PATH_RESERVE { 8 * 4096, 4096, 3 * 4096 };
} // namespace

QXVPluginStateChunk::QXVPluginStateChunk (QXVProcessorInterface& processor) : mProcessor (processor)
{
    // Host threads make weak references when they defer a restore; create the shared part up front.
    juce::WeakReference<QXVPluginStateChunk> createSharedPart (this);
}

QXVPluginStateChunk::~QXVPluginStateChunk()
{
    for (int index = 0; index < mNumHostSets; ++index)
        if (auto* parameter = _hostParameter (index))
            parameter->removeListener (this);
    cancelPendingUpdate();
    for (auto& tree : mFollowedTrees)
        tree.removeListener (this);
    masterReference.clear();
}

//==============================================================================
QXVPluginStateChunk* QXVPluginStateChunk::of (QXVProcessorInterface* processor)
{
    auto* base = dynamic_cast<QXVProcessorBase*> (processor);
    return base != nullptr ? base->getStateChunk() : nullptr;
}

void QXVPluginStateChunk::startMirroring()
{
    if (auto* graph = mProcessor.getAudioGraphManagerInterface())
        for (auto* node : graph->getNodeProcessors())
            mFollowedTrees.add (node->getNodeState());
    if (auto* settings = mProcessor.getProcessorSettings())
        mFollowedTrees.add (settings->getValueTree());
    if (auto* session = mProcessor.getSessionInfo())
        mFollowedTrees.add (session->getValueTree());

    for (auto& tree : mFollowedTrees)
        tree.addListener (this);
    _refreshMirror();
    _makeBudget();

    if (auto* processor = mProcessor.getProcessor())
    {
        mNumHostSets = processor->getParameters().size();
        mHostSets = std::make_unique<HostSet[]> ((size_t) mNumHostSets);
        for (int index = 0; index < mNumHostSets; ++index)
            if (auto* parameter = _hostParameter (index))
                parameter->addListener (this);
    }
}

juce::AudioProcessorParameter* QXVPluginStateChunk::_hostParameter (int index)
{
    auto* processor = mProcessor.getProcessor();
    return processor != nullptr ? processor->getParameters()[index] : nullptr;
}

//==============================================================================
void QXVPluginStateChunk::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread too: atomics only. What the restore changes itself as it lands, on
    // the message thread, is not the host's.
    if (parameterIndex < 0 || parameterIndex >= mNumHostSets)
        return;
    const bool onStateTreeThread = mayTouchStateTrees();
    if (onStateTreeThread && mIsLanding.load (std::memory_order_acquire))
        return;
    if (mFollowingHostSets.load (std::memory_order_acquire))
    {
        auto& set = mHostSets[(size_t) parameterIndex];
        set.value.store (newValue, std::memory_order_relaxed);
        set.isSet.store (true, std::memory_order_release);
        set.count.fetch_add (1, std::memory_order_acq_rel);
    }

    // JUCE stores the value before it tells listeners, and the restore or its re-apply of an older
    // set may write in between, even once it stopped following: stored again after it is noted, the
    // newest stands. The thread that applies a restore never sets between its own writes.
    if (! onStateTreeThread)
        if (auto* parameter = _hostParameter (parameterIndex); parameter != nullptr && parameter->getValue() != newValue)
            parameter->setValue (newValue);
}

void QXVPluginStateChunk::_followHostSetsAnew()
{
    _stopFollowingHostSets();
    mFollowingHostSets = true;
}

void QXVPluginStateChunk::_stopFollowingHostSets()
{
    mFollowingHostSets = false;
    for (int index = 0; index < mNumHostSets; ++index)
        mHostSets[(size_t) index].isSet = false;
}

std::vector<int> QXVPluginStateChunk::_hostSetIndices() const
{
    std::vector<int> indices;
    for (int index = 0; index < mNumHostSets; ++index)
        if (mHostSets[(size_t) index].isSet.load (std::memory_order_acquire))
            indices.push_back (index);
    return indices;
}

std::unique_ptr<juce::XmlElement> QXVPluginStateChunk::_withHostSets (const juce::XmlElement& document, const std::vector<int>& indices)
{
    auto copy = std::make_unique<juce::XmlElement> (document);
    auto* appState = findChildExactly (copy.get(), APP_STATE_NAME);
    if (appState == nullptr)
        appState = copy->createNewChildElement (APP_STATE_NAME);
    auto* parameters = findChildExactly (appState, PresetSectionStrings[(int) PresetSection::Parameters]);
    if (parameters == nullptr)
        parameters = appState->createNewChildElement (PresetSectionStrings[(int) PresetSection::Parameters]);

    // Each value on the mapping the document gives its parameter, as the restore will read it.
    const auto mappingIndices = _mappingIndicesNamedIn (*copy);
    for (const auto index : indices)
    {
        auto* parameter = dynamic_cast<QXVParameter*> (_hostParameter (index));
        if (parameter == nullptr)
            continue;
        auto* entry = findChildExactly (parameters, parameter->paramID);
        if (entry == nullptr)
            entry = parameters->createNewChildElement (parameter->paramID);
        const auto& mappings = parameter->getParamInfo().mappings;
        const auto mappingIndex = (size_t) parameter->getParameterIndex() < mappingIndices.size() ? mappingIndices[(size_t) parameter->getParameterIndex()] : 0;
        const auto& mapping = mappings.getReference (juce::jlimit (0, mappings.size() - 1, mappingIndex));
        const auto normalised = parameter->getValue();
        entry->setAttribute (QXVParameterManager::unmapped_value_identifier, QXVStoredNumber::toText ((double) normalised));
        entry->setAttribute (QXVParameterManager::mapped_value_identifier,
                             QXVStoredNumber::toText ((double) QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, normalised))));
    }
    return copy;
}

//==============================================================================
void QXVPluginStateChunk::_makeBudget()
{
    // The document as this fresh instance writes it, with all the plug-in may add later: every
    // parameter and node property locked, every node bypassed.
    auto largest = _createDocument();
    auto* appState = findChildExactly (largest.get(), APP_STATE_NAME);
    auto* nodes = appState != nullptr ? findChildExactly (appState, PresetSectionStrings[(int) PresetSection::NodeProperties]) : nullptr;
    auto* session = findChildExactly (largest.get(), QXVSessionInfo::mSessionInfoChunkName.toString());
    if (session == nullptr)
        session = largest->createNewChildElement (QXVSessionInfo::mSessionInfoChunkName.toString());

    if (auto* parameters = mProcessor.getParameterManagerInterface())
        for (int index = 0; auto* parameter = parameters->getParameterForID (index); ++index)
            session->setAttribute (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + parameter->paramID, "1");

    juce::StringArray nodeNames;
    if (auto* graph = mProcessor.getAudioGraphManagerInterface(); graph != nullptr && nodes != nullptr)
    {
        for (auto* node : graph->getNodeProcessors())
        {
            auto* element = findChildExactly (nodes, QXVNodeBaseDefines::getNodeName (node->getNodeID()));
            if (element == nullptr)
                continue;
            nodeNames.add (element->getTagName());
            for (const auto& base : QXVNodeBasePropertyIdentifiers)
                if (! element->hasAttribute (base.toString()))
                    element->setAttribute (base, "1");
            auto* locks = session->createNewChildElement (QXVSessionInfoDefines::LOCKED_PROPS_PREFIX + juce::String (node->getNodeID()));
            for (int i = 0; i < element->getNumAttributes(); ++i)
                locks->setAttribute (juce::Identifier (element->getAttributeName (i)), "1");
        }
    }

    const auto reserve = [nodeNames] (const juce::XmlElement& element, const juce::String& attribute) {
        const auto& tagName = element.getTagName();
        if (tagName == PRESET_META_NAME)
            return attribute == PRESET_FILE_PATH ? PATH_RESERVE : attribute == PRESET_FILE_UID ? IDENTIFIER_RESERVE : NAME_RESERVE;
        if (tagName == META_NAME && attribute == UUID_ATTRIBUTE.toString())
            return IDENTIFIER_RESERVE;
        if (nodeNames.contains (tagName) && attribute == QXVNodeBasePropertyIdentifiers[1].toString())
            return NAME_RESERVE;
        return NUMBER_RESERVE;
    };
    mBudget = std::make_shared<const QXVStoredStateBudget> (*largest, reserve);
}

std::shared_ptr<const juce::XmlElement> QXVPluginStateChunk::_runningDocument()
{
    if (mayTouchStateTrees())
        return _createDocument();

    std::shared_ptr<const Mirror> mirror;
    {
        const juce::ScopedLock lock (mMirrorLock);
        mirror = mMirror;
    }
    if (mirror == nullptr || mirror->document == nullptr)
        return {};
    return std::shared_ptr<const juce::XmlElement> (mirror, mirror->document.get());
}

QXVGuardedXmlReader::Refusal QXVPluginStateChunk::_checkKept (const Kept& kept)
{
    const auto budget = mBudget;
    if (budget == nullptr)
        return QXVGuardedXmlReader::Refusal::None;

    // The state the load leaves, in the chunk's layout: what it keeps in place of what runs.
    const auto running = _runningDocument();
    const auto nodesName = PresetSectionStrings[(int) PresetSection::NodeProperties];

    juce::XmlElement state (ROOT_NAME.removeCharacters (" "));
    auto* meta = state.createNewChildElement (META_NAME);
    auto* nodes = state.createNewChildElement (APP_STATE_NAME)->createNewChildElement (nodesName);
    if (const auto* runningNodes = findChildExactly (findChildExactly (running.get(), APP_STATE_NAME), nodesName))
    {
        for (auto* runningNode : runningNodes->getChildIterator())
        {
            const auto name = runningNode->getTagName();
            const juce::XmlElement* node = runningNode;
            if (const auto single = kept.node.find (name); single != kept.node.end())
                node = single->second;
            else if (const auto* loaded = findChildExactly (kept.nodes, name))
                node = loaded;
            auto* copy = new juce::XmlElement (*node);
            copy->setTagName (name);
            nodes->addChildElement (copy);
        }
    }

    const auto sessionName = QXVSessionInfo::mSessionInfoChunkName.toString();
    if (const auto* session = kept.session != nullptr ? kept.session : findChildExactly (running.get(), sessionName))
    {
        auto* copy = new juce::XmlElement (*session);
        copy->setTagName (sessionName);
        state.addChildElement (copy);
    }

    auto* presetMeta = state.createNewChildElement (PRESET_META_NAME);
    if (kept.hasRecord)
    {
        meta->setAttribute (UUID_ATTRIBUTE, kept.presetIdentifier);
        presetMeta->setAttribute (PRESET_FILE_PATH, kept.presetFile);
        presetMeta->setAttribute (PRESET_FILE_NAME, kept.presetName);
        presetMeta->setAttribute (PRESET_FILE_PACK, kept.presetPack);
        presetMeta->setAttribute (PRESET_FILE_UID, kept.presetIdentifier);
    }
    else if (const auto* runningMeta = findChildExactly (running.get(), PRESET_META_NAME))
    {
        *presetMeta = *runningMeta;
        meta->setAttribute (UUID_ATTRIBUTE, runningMeta->getStringAttribute (PRESET_FILE_UID));
    }

    return budget->check (state, KEPT_LIMITS);
}

QXVGuardedXmlReader::Refusal QXVPluginStateChunk::checkRestore (const juce::XmlElement& document)
{
    const auto record = presetRecordOf (findChildIgnoringCase (document, PRESET_META_NAME));
    return _checkDocument (document, findChildIgnoringCase (document, QXVSessionInfo::mSessionInfoChunkName.toString()),
                           record.file.getFullPathName(), record.name, record.uid, record.pack);
}

QXVGuardedXmlReader::Refusal QXVPluginStateChunk::checkPresetLoad (const juce::XmlElement& document, const juce::String& file,
                                                                   const juce::String& name, const juce::String& uid, const juce::String& pack)
{
    return _checkDocument (document, nullptr, file, name, uid, pack);
}

QXVGuardedXmlReader::Refusal QXVPluginStateChunk::_checkDocument (const juce::XmlElement& document, const juce::XmlElement* session,
                                                                  const juce::String& file, const juce::String& name, const juce::String& uid,
                                                                  const juce::String& pack)
{
    Kept kept;
    kept.session = session;
    kept.nodes = findChildExactly (findChildExactly (&document, APP_STATE_NAME), PresetSectionStrings[(int) PresetSection::NodeProperties]);
    kept.hasRecord = true;
    kept.presetFile = file;
    kept.presetName = name;
    kept.presetPack = pack;
    kept.presetIdentifier = uid;
    return _checkKept (kept);
}

QXVGuardedXmlReader::Refusal QXVPluginStateChunk::checkSubPresetLoad (int nodeID, const juce::XmlElement& nodeProperties)
{
    Kept kept;
    kept.node[QXVNodeBaseDefines::getNodeName (nodeID)] = &nodeProperties;
    return _checkKept (kept);
}

void QXVPluginStateChunk::_treeChanged()
{
    if (mayTouchStateTrees())
        _refreshMirror();
    else
        triggerAsyncUpdate();
}

void QXVPluginStateChunk::handleAsyncUpdate() { _refreshMirror(); }

void QXVPluginStateChunk::refreshMirrorIfStale()
{
    std::shared_ptr<const Mirror> mirror;
    {
        const juce::ScopedLock lock (mMirrorLock);
        mirror = mMirror;
    }
    if (mirror == nullptr)
        return;

    const auto* record = mProcessor.getPresetManagerInterface() != nullptr ? mProcessor.getPresetManagerInterface()->getCurrentPresetInfo() : nullptr;
    auto* graph = mProcessor.getAudioGraphManagerInterface();
    const bool recordChanged = record != nullptr
                               && (record->file.getFullPathName() != mirror->presetFile || record->name != mirror->presetName
                                   || record->identifier != mirror->presetIdentifier || record->packName != mirror->presetPack);
    const bool connectionsChanged = graph != nullptr && ! graph->getConnectionsValueTree ("Connections").isEquivalentTo (mirror->connections);
    if (recordChanged || connectionsChanged || _currentMappingIndices() != mirror->mappingIndices)
        _refreshMirror();
}

void QXVPluginStateChunk::_refreshMirror()
{
    // A restore renews the mirror once it is complete; a node that edits its state while the
    // document is taken must not start another.
    if (mIsRefreshingMirror || mMirrorPaused)
        return;
    const juce::ScopedValueSetter<bool> refreshing (mIsRefreshingMirror, true);

    auto mirror = std::make_shared<Mirror>();
    auto document = _createDocument();
    mirror->mappingIndices = _mappingIndicesNamedIn (*document);
    mirror->document = std::move (document);
    if (auto* graph = mProcessor.getAudioGraphManagerInterface())
        mirror->connections = graph->getConnectionsValueTree ("Connections");
    if (auto* presets = mProcessor.getPresetManagerInterface(); presets != nullptr && presets->getCurrentPresetInfo() != nullptr)
    {
        const auto& record = *presets->getCurrentPresetInfo();
        mirror->presetFile = record.file.getFullPathName();
        mirror->presetName = record.name;
        mirror->presetIdentifier = record.identifier;
        mirror->presetPack = record.packName;
    }

    std::shared_ptr<const Mirror> retired;
    const juce::ScopedLock lock (mMirrorLock);
    retired = std::exchange (mMirror, std::move (mirror));
}

// The mapping of each parameter as the document's node properties name it; the live one where
// they name none.
std::vector<int> QXVPluginStateChunk::_mappingIndicesNamedIn (const juce::XmlElement& document)
{
    auto indices = _currentMappingIndices();
    const auto* appState = findChildExactly (&document, APP_STATE_NAME);
    const auto* nodes = appState != nullptr ? findChildExactly (appState, PresetSectionStrings[(int) PresetSection::NodeProperties]) : nullptr;
    auto* manager = mProcessor.getParameterManagerInterface();
    if (nodes == nullptr || manager == nullptr)
        return indices;

    for (int index = 0; index < (int) indices.size(); ++index)
    {
        const auto& info = manager->getParameterForID (index)->getParamInfo();
        const auto* node = findChildExactly (nodes, QXVNodeBaseDefines::getNodeName (info.nodeID));
        if (node != nullptr && info.currentMappingPropertyID.isValid() && node->hasAttribute (info.currentMappingPropertyID.toString()))
            indices[(size_t) index] = node->getIntAttribute (info.currentMappingPropertyID.toString());
    }
    return indices;
}

std::vector<int> QXVPluginStateChunk::_currentMappingIndices()
{
    std::vector<int> indices;
    if (auto* manager = mProcessor.getParameterManagerInterface())
        for (int index = 0; auto* parameter = manager->getParameterForID (index); ++index)
            indices.push_back (parameter->getCurrentMappingIndex());
    return indices;
}

bool QXVPluginStateChunk::isRestorePending() const
{
    const juce::ScopedLock lock (mPendingLock);
    return mPendingDocument != nullptr;
}

//==============================================================================
void QXVPluginStateChunk::write (juce::MemoryBlock& destination)
{
    std::shared_ptr<const juce::XmlElement> pending;
    std::vector<int> setSince;
    {
        const juce::ScopedLock lock (mPendingLock);
        if (mPendingDocument != nullptr)
        {
            setSince = _hostSetIndices();
            if (setSince.empty())
            {
                destination = mPendingBlock;
                return;
            }
            pending = mPendingDocument;
        }
    }

    // The state the restore will leave: the pending one, with what the host set since it arrived.
    if (pending != nullptr)
    {
        QXVStoredXmlWriter::toBinary (*_withHostSets (*pending, setSince), destination);
        return;
    }

    QXVStoredXmlWriter::toBinary (mayTouchStateTrees() ? *_createDocument() : *_createDocumentFromMirror(), destination);
}

std::unique_ptr<juce::XmlElement> QXVPluginStateChunk::_createDocumentFromMirror()
{
    // A mapping switch on the message thread renews the mirror right after it: while the two
    // disagree, the switch is under way and the mirror is about to follow.
    constexpr int attempts = 200;
    for (int attempt = 0;; ++attempt)
    {
        std::shared_ptr<const Mirror> mirror;
        {
            const juce::ScopedLock lock (mMirrorLock);
            mirror = mMirror;
        }
        if (mirror == nullptr || mirror->document == nullptr)
            return _createDocument();
        if (attempt + 1 < attempts && _currentMappingIndices() != mirror->mappingIndices)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (200));
            continue;
        }

        auto document = std::make_unique<juce::XmlElement> (*mirror->document);
        if (auto* appState = findChildExactly (document.get(), APP_STATE_NAME))
            if (auto* parameters = findChildExactly (appState, PresetSectionStrings[(int) PresetSection::Parameters]))
                appState->replaceChildElement (parameters, _createParametersElement (mirror->mappingIndices).release());
        return document;
    }
}

std::unique_ptr<juce::XmlElement> QXVPluginStateChunk::_createParametersElement (const std::vector<int>& mappingIndices)
{
    auto* manager = mProcessor.getParameterManagerInterface();
    if (manager == nullptr)
        return std::make_unique<juce::XmlElement> (PresetSectionStrings[(int) PresetSection::Parameters]);

    // Each pair is read at once; a pair a host thread stored on a mapping just switched away from
    // is written on the mapping the document names, so the two values always agree.
    auto element = QXVStoredXmlWriter::createXml (manager->getParameterValueTree());
    for (auto* child : element->getChildIterator())
    {
        for (int index = 0; index < (int) mappingIndices.size(); ++index)
        {
            auto* parameter = manager->getParameterForID (index);
            if (parameter == nullptr || child->getTagName() != parameter->paramID)
                continue;
            const auto& mappings = parameter->getParamInfo().mappings;
            const auto& mapping = mappings.getReference (juce::jlimit (0, mappings.size() - 1, mappingIndices[(size_t) index]));
            const auto number = [child] (const juce::Identifier& name) {
                return QXVStoredNumber::fromText (child->getStringAttribute (name)).value_or (0.0);
            };
            const auto normalised = (float) number (QXVParameterManager::unmapped_value_identifier);
            const auto expected = QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, normalised));
            if (! QXVParameter::agreeUpToRounding (mapping, expected, number (QXVParameterManager::mapped_value_identifier)))
                child->setAttribute (QXVParameterManager::mapped_value_identifier, QXVStoredNumber::toText ((double) expected));
            break;
        }
    }
    return element;
}

std::unique_ptr<juce::XmlElement> QXVPluginStateChunk::_createDocument()
{
    auto* presetManager = mProcessor.getPresetManagerInterface();
    const auto* record = presetManager != nullptr ? presetManager->getCurrentPresetInfo() : nullptr;
    const QXVCurrentPresetInfo defaults;
    const auto& current = record != nullptr ? *record : defaults;

    juce::ValueTree root (ROOT_NAME.removeCharacters (" "));

    juce::ValueTree meta (META_NAME);
    meta.setProperty (UUID_ATTRIBUTE, current.identifier, nullptr);
    meta.setProperty (PRODUCT_ID_ATTRIBUTE, PRODUCT_ID, nullptr);
    meta.setProperty (VERSION_ATTRIBUTE, QXVVersion::VERSION, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree appState (APP_STATE_NAME);
    for (auto section : { PresetSection::Parameters, PresetSection::NodeProperties, PresetSection::Connections,
                          PresetSection::ProcessorGroupStates, PresetSection::ProcessorGroupBankStates, PresetSection::GlobalProperties })
        appState.appendChild (_presetActions()._getPresetSection (section), nullptr);
    root.appendChild (appState, nullptr);

    auto document = QXVStoredXmlWriter::createXml (root);
    if (auto* appStateElement = findChildExactly (document.get(), APP_STATE_NAME))
        if (auto* parameters = findChildExactly (appStateElement, PresetSectionStrings[(int) PresetSection::Parameters]))
            appStateElement->replaceChildElement (parameters, _createParametersElement (_mappingIndicesNamedIn (*document)).release());

    if (auto* session = mProcessor.getSessionInfo(); session != nullptr && session->getValueTree().isValid())
        document->addChildElement (QXVStoredXmlWriter::createXml (session->getValueTree()).release());

    auto* presetMeta = document->createNewChildElement (PRESET_META_NAME);
    presetMeta->setAttribute (PRESET_FILE_PATH, current.file.getFullPathName());
    presetMeta->setAttribute (PRESET_FILE_NAME, current.name);
    presetMeta->setAttribute (PRESET_FILE_PACK, current.packName);
    presetMeta->setAttribute (PRESET_FILE_UID, current.identifier);

    return document;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QXVPluginStateChunk::parseBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != MAGIC_NUMBER)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    // A stored length beyond the data is cut to the bytes present; the text ends at a zero byte.
    const auto text = textOfBlock (data, sizeInBytes);

    // Limits far beyond any state this plug-in writes.
    auto read = QXVGuardedXmlReader::parse (text.data(), text.size(), STATE_LIMITS);
    if (read.document == nullptr)
        reportRefusedOnce (text, read.refusal, false);
    return std::move (read.document);
}

void QXVPluginStateChunk::read (const void* data, int sizeInBytes)
{
    std::shared_ptr<const juce::XmlElement> document (parseBlock (data, sizeInBytes));
    if (document == nullptr)
        return;

    // Checked before anything changes: a refused chunk must not leave its session settings behind.
    if (const auto* meta = findChildExactly (document.get(), META_NAME);
        meta != nullptr && ! _presetActions()._acceptPresetVersion (meta->getStringAttribute (VERSION_ATTRIBUTE, "0.0.0")))
        return;

    // What the restore keeps must come back when the state is saved and opened again.
    if (const auto refusal = checkRestore (*document); refusal != QXVGuardedXmlReader::Refusal::None)
    {
        reportRefusedOnce (textOfBlock (data, sizeInBytes), refusal, true);
        return;
    }

    // A restore the host makes supersedes what it set before it. What the host sets from now on, on
    // any thread (while this call waits, after it returned, or while the restore is applied), is its
    // newer word: the restore lands with it, and a state saved meanwhile holds it.
    {
        const juce::ScopedLock lock (mPendingLock);
        mPendingBlock.replaceAll (data, (size_t) sizeInBytes);
        mPendingDocument = std::move (document);
        _followHostSetsAnew();
    }

    if (mayTouchStateTrees())
    {
        _applyPendingRestore();
        return;
    }

    // The host reads parameters and texts, and sets parameters, as soon as this returns: the
    // restore is applied on the message thread before then. Past the wait (a message thread held up
    // by the host, or by the plug-in itself) the host goes on without it, and it lands later.
    auto applied = std::make_shared<juce::WaitableEvent> (true);
    juce::WeakReference<QXVPluginStateChunk> weakThis (this);
    const bool isPosted = juce::MessageManager::callAsync ([weakThis, applied] {
        if (auto* chunk = weakThis.get())
            chunk->_applyPendingRestore();
        applied->signal();
    });
    if (isPosted)
        applied->wait (RESTORE_WAIT_MILLISECONDS);
}

void QXVPluginStateChunk::_applyPendingRestore()
{
    std::shared_ptr<const juce::XmlElement> document;
    {
        const juce::ScopedLock lock (mPendingLock);
        document = mPendingDocument;
    }

    // Several restores may have queued a call each; the first to run applies the latest one.
    if (document == nullptr)
        return;

    // What the host set since the chunk arrived is applied with it, on the mappings it names, before
    // the output fades in again: the state a save meanwhile held.
    mIsLanding = true;
    if (const auto setSince = _hostSetIndices(); setSince.empty())
        _restore (*document);
    else
        _restore (*_withHostSets (*document, setSince));
    mIsLanding = false;
    _reapplyHostSets();

    // Cleared only now, so a chunk asked for during the restore is still the pending one; a restore
    // that arrived meanwhile stays pending for its own call.
    const juce::ScopedLock lock (mPendingLock);
    if (mPendingDocument == document)
    {
        mPendingDocument.reset();
        mPendingBlock.reset();
        _stopFollowingHostSets();
    }
}

void QXVPluginStateChunk::_reapplyHostSets()
{
    // What the host set while the restore ran may have been written over by it. A set is noted only
    // once its value is stored: one noted while this writes is written again (and the listener
    // stores the value it was told of again, should this write an older one after it).
    constexpr int attempts = 100;
    for (const auto index : _hostSetIndices())
    {
        auto* parameter = _hostParameter (index);
        if (parameter == nullptr)
            continue;
        auto& set = mHostSets[(size_t) index];
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            const auto count = set.count.load (std::memory_order_acquire);
            parameter->setValue (set.value.load (std::memory_order_relaxed));
            if (set.count.load (std::memory_order_acquire) == count)
                break;
        }
    }
}

void QXVPluginStateChunk::_restore (const juce::XmlElement& document)
{
    // The mirror is renewed once, with the whole restored state, not after every tree it touches.
    {
        const juce::ScopedValueSetter<bool> paused (mMirrorPaused, true);
        _restoreState (document);
    }
    _refreshMirror();
}

void QXVPluginStateChunk::_restoreState (const juce::XmlElement& document)
{
    const auto* sessionElement = findChildIgnoringCase (document, QXVSessionInfo::mSessionInfoChunkName.toString());
    const auto* presetMeta = findChildIgnoringCase (document, PRESET_META_NAME);

    if (auto* session = mProcessor.getSessionInfo())
    {
        if (sessionElement != nullptr)
            session->getValueTree().copyPropertiesAndChildrenFrom (QXVGuardedXmlReader::toValueTree (*sessionElement), nullptr);
        session->_setDefaultValues();
    }

    const auto record = presetRecordOf (presetMeta);
    _presetActions().setCurrentPresetData (QXVGuardedXmlReader::toValueTree (document), true, record.file, record.name, record.uid, record.pack);
}

//==============================================================================
QXVPresetActions& QXVPluginStateChunk::_presetActions() { return *mProcessor.getPresetManagerInterface()->getPresetActions(); }
