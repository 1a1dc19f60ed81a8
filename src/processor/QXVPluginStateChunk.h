#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include "frame/QXVGuardedXmlReader.h"
#include "frame/QXVStoredStateBudget.h"
#include "frame/QXVStoredXmlWriter.h"
#include "presets/QXVPresetActions.h"

#include <atomic>
#include <map>
#include <vector>

class QXVProcessorInterface;

// The block of bytes the host keeps in its project: JUCE's binary XML form (magic number, text length,
// single-line UTF-8 document, zero byte) of a full-preset document plus the session settings and the
// record of the preset last loaded.
//
// Hosts save and restore from threads of their own. A restore arriving off the message thread is
// checked at once, then applied on the message thread, where the preset load fades the output out
// around it, and the host's call returns once it is applied; a chunk asked for while it is pending
// is the pending one, so the host never sees a half-restored state. What the host sets from the
// moment a restore arrives is its newer word: the restore lands with it, and a chunk asked for
// meanwhile holds it.
//
// The state trees belong to the message thread. A save from any other thread takes them from a
// copy the message thread renews after every change (the mirror), and only the parameters, which
// are atomics, from the live instance; so no host thread ever reads a tree the message thread is
// changing, and the audio thread is never involved.
//
// What a load keeps as it came (the session settings, each node's properties and children, the
// preset record's texts) is written back in every chunk and sub-preset after it, and escaping makes
// text longer on the way out. A restore, a full preset and a sub-preset are therefore measured as
// the plug-in would write them back (QXVStoredStateBudget) before anything changes, and refused
// like an unreadable document when that would not be read again.
class QXVPluginStateChunk : private juce::ValueTree::Listener,
                            private juce::AsyncUpdater,
                            private juce::AudioProcessorParameter::Listener
{
public:
    explicit QXVPluginStateChunk (QXVProcessorInterface& processor);
    ~QXVPluginStateChunk() override;

    void write (juce::MemoryBlock& destination);
    void read (const void* data, int sizeInBytes);

    bool isRestorePending() const;

    // Message thread, once the graph stands: starts following the state trees for the mirror.
    void startMirroring();
    // Message thread: renews the mirror when what no tree listener reports (the current-preset
    // record, the connections) changed since it was taken.
    void refreshMirrorIfStale();

    // How long a restore from another thread waits for the message thread to apply it. Past that
    // (a message thread held up by the host, or by the plug-in itself) the host's call returns and
    // the restore still happens, later. What the host sets after the chunk arrived, during the wait
    // or after it, stands when it lands, and a chunk asked for meanwhile holds it too.
    static constexpr int RESTORE_WAIT_MILLISECONDS = 5000;

    // The document of a block, or null when the block is not one: too short, wrong magic number, a
    // length of 0, text that is not XML, or markup far beyond anything this plug-in writes (a document
    // type declaration, deeper nesting, more elements or attributes, or longer values than a state
    // holds).
    static std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

    // The chunk of the processor behind the interface; null for any other implementation.
    static QXVPluginStateChunk* of (QXVProcessorInterface* processor);

    // Whether what a load keeps could be written back readably: Refusal::None, or what the reader
    // would refuse. Any thread, once mirroring has started (before that nothing is refused).
    // - a chunk's document, as a restore keeps it;
    QXVGuardedXmlReader::Refusal checkRestore (const juce::XmlElement& document);
    // - a full preset file's document, with the record its load sets;
    QXVGuardedXmlReader::Refusal checkPresetLoad (const juce::XmlElement& document, const juce::String& file, const juce::String& name,
                                                  const juce::String& uid, const juce::String& pack);
    // - a sub-preset's node properties, as the node will hold them.
    QXVGuardedXmlReader::Refusal checkSubPresetLoad (int nodeID, const juce::XmlElement& nodeProperties);

    static constexpr juce::uint32 MAGIC_NUMBER = QXVStoredXmlWriter::MAGIC_NUMBER;
    // A chunk is read to the limits of every document that becomes the plug-in's state.
    static constexpr int MAX_ELEMENTS = QXVPresetActions::MAX_ELEMENTS;
    static constexpr int MAX_ELEMENT_DEPTH = QXVPresetActions::MAX_ELEMENT_DEPTH;
    static constexpr int MAX_ATTRIBUTES_PER_ELEMENT = QXVPresetActions::MAX_ATTRIBUTES_PER_ELEMENT;
    static constexpr QXVGuardedXmlReader::Limits STATE_LIMITS = QXVPresetActions::STATE_LIMITS;

    // A load must leave room for what the plug-in may add beside what it keeps that the measure
    // does not name (the modulation settings of a node).
    static constexpr QXVGuardedXmlReader::Limits KEPT_LIMITS { STATE_LIMITS.maxBytes - 64 * 1024, STATE_LIMITS.maxDepth,
                                                               STATE_LIMITS.maxElements - 16, STATE_LIMITS.maxAttributesPerElement - 64,
                                                               STATE_LIMITS.maxAttributes - 256, STATE_LIMITS.maxAttributeValueBytes };

    static inline const juce::String ROOT_NAME { "Orbitone" };
    static inline const juce::String PRODUCT_ID = QXVPresetActions::PRODUCT_ID;
    static inline const juce::String PRESET_META_NAME { "session_preset_meta" };

private:
    QXVProcessorInterface& mProcessor;

    mutable juce::CriticalSection mPendingLock;
    juce::MemoryBlock mPendingBlock;
    std::shared_ptr<const juce::XmlElement> mPendingDocument;

    // The values the host set, by parameter index, since the pending restore arrived. Written by
    // whichever thread the host sets from (the audio thread too): atomics only. The count grows
    // with each set, once its value is noted.
    struct HostSet
    {
        std::atomic<bool> isSet { false };
        std::atomic<float> value { 0.0f };
        std::atomic<juce::uint32> count { 0 };
    };
    std::unique_ptr<HostSet[]> mHostSets;
    int mNumHostSets = 0;
    // On from the moment a restore arrives until it has landed.
    std::atomic<bool> mFollowingHostSets { false };
    // While the message thread applies a restore: the changes it makes itself are not the host's.
    std::atomic<bool> mIsLanding { false };

    // The whole document as of the message thread's last change, with the mapping each parameter
    // had then.
    struct Mirror
    {
        std::unique_ptr<const juce::XmlElement> document;
        std::vector<int> mappingIndices;
        juce::ValueTree connections;
        juce::String presetFile, presetName, presetIdentifier, presetPack;
    };
    mutable juce::CriticalSection mMirrorLock;
    std::shared_ptr<const Mirror> mMirror;
    juce::Array<juce::ValueTree> mFollowedTrees;
    bool mIsRefreshingMirror = false;
    bool mMirrorPaused = false;

    // Set once by startMirroring, read from any thread after.
    std::shared_ptr<const QXVStoredStateBudget> mBudget;

    // What a load keeps as it comes; a part not given stays as it runs.
    struct Kept
    {
        const juce::XmlElement* session = nullptr;
        const juce::XmlElement* nodes = nullptr; // a Node_Properties section
        std::map<juce::String, const juce::XmlElement*> node; // or single nodes by name
        bool hasRecord = false;
        juce::String presetFile, presetName, presetPack, presetIdentifier;
    };
    QXVGuardedXmlReader::Refusal _checkKept (const Kept& kept);
    // A whole document as a restore (with its session) or a full preset load keeps it.
    QXVGuardedXmlReader::Refusal _checkDocument (const juce::XmlElement& document, const juce::XmlElement* session, const juce::String& file,
                                                 const juce::String& name, const juce::String& uid, const juce::String& pack);
    std::shared_ptr<const juce::XmlElement> _runningDocument();
    void _makeBudget();

    std::unique_ptr<juce::XmlElement> _createDocument();
    std::unique_ptr<juce::XmlElement> _createDocumentFromMirror();
    std::unique_ptr<juce::XmlElement> _createParametersElement (const std::vector<int>& mappingIndices);
    std::vector<int> _currentMappingIndices();
    std::vector<int> _mappingIndicesNamedIn (const juce::XmlElement& document);
    void _refreshMirror();
    void _restore (const juce::XmlElement& document);
    void _restoreState (const juce::XmlElement& document);
    void _applyPendingRestore();

    // Call with the pending lock held.
    void _followHostSetsAnew();
    void _stopFollowingHostSets();
    std::vector<int> _hostSetIndices() const;
    // The pending document with the values the host set since it arrived.
    std::unique_ptr<juce::XmlElement> _withHostSets (const juce::XmlElement& document, const std::vector<int>& indices);
    // Message thread, once a restore has landed: sets again what the host set while it ran.
    void _reapplyHostSets();
    juce::AudioProcessorParameter* _hostParameter (int index);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { _treeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { _treeChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { _treeChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { _treeChanged(); }
    void valueTreeRedirected (juce::ValueTree&) override { _treeChanged(); }
    void _treeChanged();
    void handleAsyncUpdate() override;

    QXVPresetActions& _presetActions();

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVPluginStateChunk)
    JUCE_DECLARE_NON_COPYABLE (QXVPluginStateChunk)
};
