/*
 * Turns plug-in state into the host's binary chunk and back. write builds an XML document holding
 * meta (preset identifier, product, version), six app-state sections from the preset actions, the
 * session tree and the preset file attributes, then packs it with JUCE's binary XML form. read
 * parses and version-checks a block, then restores at once on the message thread; on any other
 * thread it stores the document and raw block and posts an asynchronous restore. While a restore
 * is pending, write returns the stored block unchanged. mPendingLock guards the pending document
 * and block, which are always set and cleared together.
 */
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
// Attribute names on the preset metadata element that _createDocument writes and _restore reads
// back.
const juce::String PRESET_FILE_PATH { "preset_file_path" };
const juce::String PRESET_FILE_NAME { "preset_file_name" };
const juce::String PRESET_FILE_PACK { "preset_file_pack" };
const juce::String PRESET_FILE_UID { "preset_file_uid" };

// Returns the first child whose tag matches without regard to case, or nullptr.
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tagName))
            return child;
    return nullptr;
}
} // namespace

QXVPluginStateChunk::QXVPluginStateChunk (QXVProcessorInterface& processor) : mProcessor (processor)
{
    // Host threads make weak references when they defer a restore; create the shared part up front.
    juce::WeakReference<QXVPluginStateChunk> createSharedPart (this);
}

// Clearing the master reference turns every weak reference held by a queued callback null, so a
// restore queued before destruction does nothing.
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
        // A host that saves right after setting state gets its own bytes back, not state that has
        // not been applied yet.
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
    // With no preset manager or no current record, a default-constructed QXVCurrentPresetInfo
    // supplies the identifier, file, name and pack.
    const auto* record = presetManager != nullptr ? presetManager->getCurrentPresetInfo() : nullptr;
    const QXVCurrentPresetInfo defaults;
    const auto& current = record != nullptr ? *record : defaults;

    // Spaces are removed because an XML tag name cannot contain them.
    juce::ValueTree root (ROOT_NAME.removeCharacters (" "));

    juce::ValueTree meta (META_NAME);
    meta.setProperty (UUID_ATTRIBUTE, current.identifier, nullptr);
    meta.setProperty (PRODUCT_ID_ATTRIBUTE, PRODUCT_ID, nullptr);
    meta.setProperty (VERSION_ATTRIBUTE, QXVVersion::VERSION, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree appState (APP_STATE_NAME);
    // The six sections are appended in this fixed order under App_State.
    for (auto section : { PresetSection::Parameters, PresetSection::NodeProperties, PresetSection::Connections,
                          PresetSection::ProcessorGroupStates, PresetSection::ProcessorGroupBankStates, PresetSection::GlobalProperties })
        appState.appendChild (_presetActions()._getPresetSection (section), nullptr);
    root.appendChild (appState, nullptr);

    auto document = root.createXml();

    // The session tree is added only when it is valid; the preset metadata element always follows
    // it.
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
    // At least 9 bytes are needed: a 4-byte magic, a 4-byte length and one byte of text, so an
    // 8-byte block is refused.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != MAGIC_NUMBER)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // A zero length is refused, as is a stored value too large for int, which turns negative in
    // the cast.
    if (storedLength <= 0)
        return {};

    // A stored length beyond the data is cut to the bytes present; the text ends at a zero byte.
    const auto* bytes = static_cast<const char*> (data) + 8;
    // For example, with sizeInBytes 20 and a stored length of 100, at most 12 bytes are scanned,
    // and a zero byte at offset 5 gives a length of 5.
    const auto length = (int) ::strnlen (bytes, (size_t) juce::jmin (sizeInBytes - 8, storedLength));

    // Limits far beyond any state this plug-in writes; the reader's checks run before JUCE's parser.
    return QXVGuardedXmlReader::parse (bytes, (size_t) length, STATE_LIMITS).document;
}

bool QXVPluginStateChunk::isVersionTooNew (const juce::String& version)
{
    if (QXVVersionHelpers::_newVersionGreater (QXVVersion::VERSION, version, true))
        return true;

    // The helpers call a part of more than nine digits malformed; as a major number it is still
    // larger than ours and must not wrap round to an old one.
    juce::StringArray parts;
    parts.addTokens (version, ".", {});
    // Leading zeros are trimmed, so "10000000000.0.0" has an 11-digit major and counts as too new,
    // while "0000000001.0.0" has major "1" and does not.
    const auto major = parts[0].trimCharactersAtStart ("0");
    return parts.size() == 3 && version.containsOnly ("0123456789.") && major.length() > 9;
}

void QXVPluginStateChunk::read (const void* data, int sizeInBytes)
{
    // Shared, so the same document can be stored as pending and later compared by identity in
    // _applyPendingRestore.
    std::shared_ptr<const juce::XmlElement> document (parseBlock (data, sizeInBytes));
    if (document == nullptr)
        return;

    // Checked before anything changes: a refused chunk must not leave its session settings behind.
    if (const auto* meta = document->getChildByName (META_NAME);
        meta != nullptr && ! _presetActions()._acceptPresetVersion (meta->getStringAttribute (VERSION_ATTRIBUTE, "0.0.0")))
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // On the message thread the restore runs now, and any older pending restore is dropped first,
    // so a later write builds fresh state and the queued call finds nothing.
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
        // The raw bytes are kept so that write can hand them back unchanged until the restore has
        // run.
        mPendingBlock.replaceAll (data, (size_t) sizeInBytes);
        mPendingDocument = std::move (document);
    }

    juce::WeakReference<QXVPluginStateChunk> weakThis (this);
    // The weak reference makes the callback do nothing if this object is gone by the time it runs.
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
        // The document is copied out under the lock, and the lock is not held while _restore runs.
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
    // Both lookups ignore case, so a tag spelled in another case is still found.
    const auto* sessionElement = findChildIgnoringCase (document, QXVSessionInfo::mSessionInfoChunkName.toString());
    const auto* presetMeta = findChildIgnoringCase (document, PRESET_META_NAME);

    if (auto* session = mProcessor.getSessionInfo())
    {
        if (sessionElement != nullptr)
            session->getValueTree().copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*sessionElement), nullptr);
        // Runs whether or not the chunk carried a session element.
        session->_setDefaultValues();
    }

    const auto attribute = [presetMeta] (const juce::String& name, const juce::String& fallback) {
        // A missing element or attribute gives the fallback, but an attribute that is present and
        // empty gives "". With no preset element at all, the name is "Default", the uid "NA" and
        // the pack "User".
        return presetMeta != nullptr && presetMeta->hasAttribute (name) ? presetMeta->getStringAttribute (name) : fallback;
    };

    // Only an absolute path names a file; anything else in a damaged chunk means no file.
    const auto path = attribute (PRESET_FILE_PATH, {});
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    auto name = attribute (PRESET_FILE_NAME, "Default");
    // The name is empty only when the attribute was written empty; an existing file
    // "/x/Lead.preset" then gives "Lead".
    if (name.isEmpty() && file != juce::File() && file.existsAsFile())
        name = file.getFileNameWithoutExtension();

    // The whole document is passed as a tree, along with the file, name, uid and pack worked out
    // above.
    _presetActions().setCurrentPresetData (juce::ValueTree::fromXml (document), true, file, name, attribute (PRESET_FILE_UID, "NA"),
                     attribute (PRESET_FILE_PACK, "User"));
}

//==============================================================================
QXVPresetActions& QXVPluginStateChunk::_presetActions() { return *mProcessor.getPresetManagerInterface()->getPresetActions(); }
