#include "QXVPluginStateChunk.h"

#include "QXVProcessorInterface.h"
#include "QXVProcessorSettings.h"
#include "QXVSessionInfo.h"
#include "QXVVersion.h"
#include "QXVVersionHelpers.h"
#include "presets/QXVCurrentPresetInfo.h"
#include "presets/QXVPresetManagerInterface.h"

#include <algorithm>
#include <cstring>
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

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;
    return nullptr;
}

// Whether the document stays within the nesting and size of any state this plug-in writes, so that
// everything restored from it can be written and read back again.
bool isWithinStateLimits (const juce::XmlElement& root)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    int elements = 0;
    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (depth > QXVPluginStateChunk::MAX_ELEMENT_DEPTH || ++elements > QXVPluginStateChunk::MAX_ELEMENTS)
            return false;
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    return true;
}

// How deeply the markup nests, counted on the raw text before any parser recurses into it; stops
// counting as soon as the limit is passed. Comments, processing instructions, declarations and
// quoted attribute values are skipped, so their brackets and slashes count for nothing.
bool nestsDeeperThan (const char* text, int length, int maxDepth)
{
    const auto skipPast = [&] (int from, const char* terminator) {
        const auto terminatorLength = (int) std::strlen (terminator);
        for (int i = from; i + terminatorLength <= length; ++i)
            if (std::memcmp (text + i, terminator, (size_t) terminatorLength) == 0)
                return i + terminatorLength;
        return length;
    };

    int depth = 0;
    for (int i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;
        if (i + 3 < length && std::memcmp (text + i, "<!--", 4) == 0)
            i = skipPast (i + 4, "-->") - 1;
        else if (i + 8 < length && std::memcmp (text + i, "<![CDATA[", 9) == 0)
            i = skipPast (i + 9, "]]>") - 1;
        else if (i + 1 < length && text[i + 1] == '?')
            i = skipPast (i + 2, "?>") - 1;
        else if (i + 1 < length && text[i + 1] == '!')
            i = skipPast (i + 2, ">") - 1;
        else if (i + 1 < length && text[i + 1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            i = skipPast (i + 2, ">") - 1;
        }
        else
        {
            char quote = 0;
            int end = i + 1;
            for (; end < length; ++end)
            {
                if (quote != 0)
                    quote = text[end] == quote ? 0 : quote;
                else if (text[end] == '"' || text[end] == '\'')
                    quote = text[end];
                else if (text[end] == '>')
                    break;
            }
            const bool selfClosing = end < length && text[end - 1] == '/';
            if (! selfClosing && ++depth > maxDepth)
                return true;
            i = end;
        }
    }
    return false;
}
} // namespace

QXVPluginStateChunk::QXVPluginStateChunk (QXVProcessorInterface& processor) : mProcessor (processor)
{
    // Host threads make weak references when they defer a restore; create the shared part up front.
    juce::WeakReference<QXVPluginStateChunk> createSharedPart (this);
}

QXVPluginStateChunk::~QXVPluginStateChunk() { masterReference.clear(); }

bool QXVPluginStateChunk::isRestorePending() const
{
    const juce::ScopedLock lock (mPendingLock);
    return mPendingDocument != nullptr;
}

//==============================================================================
void QXVPluginStateChunk::write (juce::MemoryBlock& destination)
{
    {
        const juce::ScopedLock lock (mPendingLock);
        if (mPendingDocument != nullptr)
        {
            destination = mPendingBlock;
            return;
        }
    }

    juce::AudioProcessor::copyXmlToBinary (*_createDocument(), destination);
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

    auto document = root.createXml();

    if (auto* session = mProcessor.getSessionInfo(); session != nullptr && session->getValueTree().isValid())
        document->addChildElement (session->getValueTree().createXml().release());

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
    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto length = (int) ::strnlen (bytes, (size_t) juce::jmin (sizeInBytes - 8, storedLength));

    // JUCE walks malformed UTF-8 past the end of its buffer; this plug-in only ever writes valid text.
    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return {};

    // The parser recurses once per level of nesting on the host's thread: a document nested deeper
    // than any state this plug-in writes is refused before it is parsed, as is one with more markup.
    if (std::count (bytes, bytes + length, '<') > MAX_MARKUP_OPENINGS || nestsDeeperThan (bytes, length, MAX_ELEMENT_DEPTH))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, length);

    // Nothing this plug-in writes has a document type declaration; JUCE's parser would expand its
    // entities without limit and read files it names.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    auto document = juce::parseXML (text);
    if (document == nullptr || ! isWithinStateLimits (*document))
        return {};

    return document;
}

bool QXVPluginStateChunk::isVersionTooNew (const juce::String& version)
{
    if (QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, version, true))
        return true;

    // The helpers call a part of more than nine digits malformed; as a major number it is still
    // larger than ours and must not wrap round to an old one.
    juce::StringArray parts;
    parts.addTokens (version, ".", {});
    const auto major = parts[0].trimCharactersAtStart ("0");
    return parts.size() == 3 && version.containsOnly ("0123456789.") && major.length() > 9;
}

void QXVPluginStateChunk::read (const void* data, int sizeInBytes)
{
    std::shared_ptr<const juce::XmlElement> document (parseBlock (data, sizeInBytes));
    if (document == nullptr)
        return;

    // Checked before anything changes: a refused chunk must not leave its session settings behind.
    if (const auto* meta = document->getChildByName (META_NAME);
        meta != nullptr && ! _presetActions()._acceptPresetVersion (meta->getStringAttribute (VERSION_ATTRIBUTE, "0.0.0")))
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        {
            const juce::ScopedLock lock (mPendingLock);
            mPendingDocument.reset();
            mPendingBlock.reset();
        }
        _restore (*document);
        return;
    }

    {
        const juce::ScopedLock lock (mPendingLock);
        mPendingBlock.replaceAll (data, (size_t) sizeInBytes);
        mPendingDocument = std::move (document);
    }

    juce::WeakReference<QXVPluginStateChunk> weakThis (this);
    juce::MessageManager::callAsync ([weakThis] {
        if (auto* chunk = weakThis.get())
            chunk->_applyPendingRestore();
    });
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

    _restore (*document);

    // Cleared only now, so a chunk asked for during the restore is still the pending one; a restore
    // that arrived meanwhile stays pending for its own call.
    const juce::ScopedLock lock (mPendingLock);
    if (mPendingDocument == document)
    {
        mPendingDocument.reset();
        mPendingBlock.reset();
    }
}

void QXVPluginStateChunk::_restore (const juce::XmlElement& document)
{
    const auto* sessionElement = findChildIgnoringCase (document, QXVSessionInfo::mSessionInfoChunkName.toString());
    const auto* presetMeta = findChildIgnoringCase (document, PRESET_META_NAME);

    if (auto* session = mProcessor.getSessionInfo())
    {
        if (sessionElement != nullptr)
            session->getValueTree().copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*sessionElement), nullptr);
        session->_setDefaultValues();
    }

    const auto attribute = [presetMeta] (const juce::String& name, const juce::String& fallback) {
        return presetMeta != nullptr && presetMeta->hasAttribute (name) ? presetMeta->getStringAttribute (name) : fallback;
    };

    // Only an absolute path names a file; anything else in a damaged chunk means no file.
    const auto path = attribute (PRESET_FILE_PATH, {});
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    auto name = attribute (PRESET_FILE_NAME, "Default");
    if (name.isEmpty() && file != juce::File() && file.existsAsFile())
        name = file.getFileNameWithoutExtension();

    _presetActions().setCurrentPresetData (juce::ValueTree::fromXml (document), true, file, name, attribute (PRESET_FILE_UID, "NA"),
                     attribute (PRESET_FILE_PACK, "User"));
}

//==============================================================================
QXVPresetActions& QXVPluginStateChunk::_presetActions() { return *mProcessor.getPresetManagerInterface()->getPresetActions(); }
