/*
 * Tests the plug-in's state chunk: a four-byte magic, a little-endian text length, one-line UTF-8
 * XML and a zero terminator. The tests check the document's elements and attribute order,
 * byte-identical round trips, and refusal of damaged or hostile chunks that leaves the instance
 * unchanged. They also cover logging, refusal of deep nesting on a small stack, and how
 * preset-record fields follow their attributes. The threading tests run restores from host threads
 * while the message thread is held back, using HostCall and waitHoldingTheMessageThread. They
 * check that the restore lands on the message thread, that what the host sets meanwhile stands,
 * and that saves made on other threads stay consistent.
 */
#include "support/PluginInstances.h"
#include "support/ChunkExpectations.h"
#include "MessageTestProcessor.h"
#include "support/TestEnvironment.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVLogger.h"
#include "frame/QXVMessageListener.h"
#include "processor/QXVPluginStateChunk.h"
#include "frame/QXVProcessorSettings.h"
#include "frame/QXVSessionInfo.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVPresetManagerInterface.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

namespace
{
using orbitone::test::makeProcessor;
using orbitone::test::stateOf;
using Chunk = QXVPluginStateChunk;

// Parses through the chunk's own parser with its checks. Callers treat a null result as a block
// that did not parse.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block) { return Chunk::parseBlock (block.getData(), (int) block.getSize()); }


juce::MemoryBlock blockOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    // Writes the document in JUCE's binary XML layout, which the tests then hand to
    // setStateInformation as a host would.
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

// A block around arbitrary text, with the length field and magic number as given.
juce::MemoryBlock rawBlock (const juce::String& text, int storedLength = -1, juce::uint32 magic = Chunk::MAGIC_NUMBER)
{
    // A negative length means the real UTF-8 byte count is used. Any other value lets a test store
    // a length that disagrees with the text.
    if (storedLength < 0)
        storedLength = (int) text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes ints little-endian. The layout is magic, then length, then text,
    // then one zero byte, so the block's size is the text length plus 9.
    out.writeInt ((int) magic);
    out.writeInt (storedLength);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Takes raw bytes and an explicit size, so text that is not valid UTF-8 reaches the block
// unchanged; a juce::String would convert it.
juce::MemoryBlock rawBytesBlock (const char* bytes, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) Chunk::MAGIC_NUMBER);
    out.writeInt ((int) size);
    out.write (bytes, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::StringArray childNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    // Names are collected in document order, so comparisons also check the order.
    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());
    return names;
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    // Attribute names are likewise kept in stored order.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

QXVCurrentPresetInfo& presetRecordOf (OrbitoneAudioProcessor& processor)
{
    return *processor.getPresetManagerInterface()->getCurrentPresetInfo();
}

QXVProcessorNodeBase& effectNodeOf (OrbitoneAudioProcessor& processor) { return *processor.getAudioGraphManagerInterface()->getNodeProcessor (3); }

// Changes every part of the state that the chunk carries away from its default.
void changeEverything (OrbitoneAudioProcessor& processor)
{
    processor.getParameters()[0]->setValueNotifyingHost (0.25f);
    // Sets the first and the last of the nineteen parameters away from their defaults.
    processor.getParameters()[18]->setValueNotifyingHost (0.75f);
    effectNodeOf (processor).getNodeState().setProperty ("Bypassed", true, nullptr);
    auto* session = processor.getSessionInfo();
    session->getValueTree().setProperty ("PARAM_LOCK_QXVOrbitoneNode_Main_DryWet", true, nullptr);
    session->getValueTree().setProperty (QXVSessionInfoDefines::GlobalBPMScalar, 2.0, nullptr);
    session->setPropertyLocked (3, "ShiftStyle", true);
    // With the flag cleared, a restore must carry false into the other instance.
    session->clearNewSessionFlag();
    juce::ValueTree settings ("Global_Properties");
    settings.setProperty (QXVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
    settings.setProperty (QXVProcessorSettings::INTERNAL_BLOCK_SIZE, 3, nullptr);
    // Goes through the same section form that the chunk stores as Global_Properties. The values 1
    // and 3 are checked after the restore.
    processor.getProcessorSettings()->applySettingsSection (settings);
    auto& record = presetRecordOf (processor);
    // An absolute path is used because a relative path is dropped on restore.
    record.file = juce::File ("/presets/Bright Shift.xml");
    record.name = "Bright Shift";
    record.identifier = "1234-abcd";
    record.packName = "Factory";
}

// A call a host makes from a thread of its own, done when this returns.
void onHostThread (const std::function<void()>& call)
{
    // The calling thread is blocked until the call is done and runs no messages meanwhile.
    std::thread thread (call);
    thread.join();
}

// A host's call still under way on a thread of its own; joined at the latest when this goes (a
// restore waits a bounded time for the message thread).
class HostCall
{
public:
    // The thread starts in the initializer list. mReturned is declared before mThread, so it is
    // built before the thread can write it.
    explicit HostCall (std::function<void()> call) : mThread ([this, call = std::move (call)] {
        call();
        mReturned = true;
    })
    {
    }
    // The destructor joins, so a test that ends early still waits for the host's call. That call's
    // own wait is bounded.
    ~HostCall() { mThread.join(); }
    bool hasReturned() const { return mReturned.load(); }

private:
    std::atomic<bool> mReturned { false };
    std::thread mThread;
};

// Waits for the predicate without running the message loop: this test's thread keeps the message
// thread held meanwhile.
bool waitHoldingTheMessageThread (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    // A steady clock keeps the deadline unaffected by changes to the wall clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (! predicate())
    {
        if (std::chrono::steady_clock::now() >= end)
            return predicate();
        // The loop sleeps instead of pumping, so anything queued for the message thread stays
        // queued.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

juce::MemoryBlock stateWithEveryParameterAt (float value)
{
    // Builds a fresh processor, sets every parameter to the given value and returns its state. The
    // source processor is destroyed on return.
    auto source = makeProcessor();
    for (auto* parameter : source->getParameters())
        parameter->setValueNotifyingHost (value);
    return stateOf (*source);
}

float unmappedValueIn (const juce::MemoryBlock& block, int index, juce::AudioProcessor& processor)
{
    const auto document = documentOf (block);
    const auto* parameters = document != nullptr ? document->getChildByName ("App_State")->getChildByName ("Parameters") : nullptr;
    const auto* entry = parameters != nullptr ? parameters->getChildByName (dynamic_cast<QXVParameter*> (processor.getParameters()[index])->paramID)
                                              : nullptr;
    // Returns -1, a value outside the normalised range, when the document or the entry is missing.
    return entry != nullptr ? (float) entry->getDoubleAttribute ("unmapped_value", -1.0) : -1.0f;
}

class StateChunk : public ::testing::Test
{
protected:
    // Each test gets a freshly built processor.
    std::unique_ptr<OrbitoneAudioProcessor> processor = makeProcessor();
};
} // namespace

TEST_F (StateChunk, HasTheBinaryHeaderLengthAndTerminator)
{
    const auto block = stateOf (*processor);
    // More than 9 bytes means the 8-byte header and the terminator leave at least one byte of
    // text.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The stored length counts only the text. For example, a 1009-byte block stores 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text is read without the 8-byte header and the final zero byte.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Orbitone>")) << text.substring (0, 80);
    // The whole document is on one line, with the declaration and the root separated by a space.
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST_F (StateChunk, DocumentHoldsTheFourElementsWithTheirAttributesInOrder)
{
    const auto document = documentOf (stateOf (*processor));
    ASSERT_NE (document, nullptr);

    EXPECT_EQ (document->getTagName(), "Orbitone");
    EXPECT_EQ (document->getNumAttributes(), 0);
    EXPECT_EQ (childNames (*document), juce::StringArray ({ "Meta", "App_State", "SessionInfo", "session_preset_meta" }));

    const auto* meta = document->getChildByName ("Meta");
    EXPECT_EQ (attributeNames (*meta), juce::StringArray ({ "UUID", "PRODUCT_ID", "VERSION" }));
    // A fresh instance carries NA as its UUID.
    EXPECT_EQ (meta->getStringAttribute ("UUID"), "NA");
    EXPECT_EQ (meta->getStringAttribute ("PRODUCT_ID"), "orbitone");
    EXPECT_EQ (meta->getStringAttribute ("VERSION"), "1.2.0");

    const auto* appState = document->getChildByName ("App_State");
    EXPECT_EQ (appState->getNumAttributes(), 0);
    EXPECT_EQ (childNames (*appState), juce::StringArray ({ "Parameters", "Node_Properties", "Connections", "Processor_Group_States",
                                                            "Processor_Group_Bank_States", "Global_Properties" }));
    // Each of the nineteen parameters has one entry, and every entry stores both its normalised
    // and its mapped value.
    EXPECT_EQ (appState->getChildByName ("Parameters")->getNumChildElements(), 19);
    EXPECT_EQ (attributeNames (*appState->getChildByName ("Parameters")->getFirstChildElement()),
               juce::StringArray ({ "unmapped_value", "mapped_value" }));
    EXPECT_EQ (childNames (*appState->getChildByName ("Node_Properties")), juce::StringArray ({ "QXVOrbitoneNode_Main" }));
    EXPECT_EQ (appState->getChildByName ("Connections")->getNumChildElements(), 6);
    EXPECT_EQ (attributeNames (*appState->getChildByName ("Connections")->getFirstChildElement()),
               juce::StringArray ({ "SourceNode", "SourceChannel", "DestinationNode", "DestinationChannel" }));
    // No processor group states are stored for this instance.
    EXPECT_EQ (appState->getChildByName ("Processor_Group_States")->getNumChildElements(), 0);
    EXPECT_EQ (attributeNames (*appState->getChildByName ("Global_Properties")), juce::StringArray ({ "OversamplingFactor", "InternalBlockSize" }));

    const auto* session = document->getChildByName ("SessionInfo");
    EXPECT_EQ (attributeNames (*session), juce::StringArray ({ "GLOBAL_BPM_SCALAR", "BROWSER_SORT_TYPE", "IS_NEW_SESSION", "SESSION_ID" }));

    const auto* presetMeta = document->getChildByName ("session_preset_meta");
    EXPECT_EQ (attributeNames (*presetMeta), juce::StringArray ({ "preset_file_path", "preset_file_name", "preset_file_pack", "preset_file_uid" }));
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_path"), "");
    // These are a fresh instance's preset-record defaults: empty path and pack, the name Default
    // and the uid NA.
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_name"), "Default");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_pack"), "");
    EXPECT_EQ (presetMeta->getStringAttribute ("preset_file_uid"), "NA");
}

TEST_F (StateChunk, WritingChangesNothingInTheInstance)
{
    const auto first = stateOf (*processor);
    // Writing leaves the processor settings tree without a parent, and a second write gives the
    // same bytes.
    EXPECT_FALSE (processor->getProcessorSettings()->getValueTree().getParent().isValid());
    EXPECT_EQ (stateOf (*processor), first);
}

TEST_F (StateChunk, RoundTripIntoAnotherInstanceIsByteIdentical)
{
    changeEverything (*processor);
    const auto saved = stateOf (*processor);

    auto other = makeProcessor();
    // A fresh instance draws its own session identifier, so its state differs even before the
    // restore.
    EXPECT_NE (stateOf (*other), saved) << "a fresh instance has its own session identifier";
    other->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = stateOf (*other);
    orbitone::test::expectSameState (saved, restored);

    // From then on the state is a fixed point: byte for byte.
    auto third = makeProcessor();
    third->setStateInformation (restored.getData(), (int) restored.getSize());
    // Exact equality: a state restored once and written again reproduces itself.
    EXPECT_EQ (stateOf (*third), restored);

    EXPECT_FLOAT_EQ (other->getParameters()[0]->getValue(), 0.25f);
    EXPECT_TRUE ((bool) effectNodeOf (*other).getNodeState()["Bypassed"]);
    EXPECT_EQ (other->getProcessorSettings()->getOversamplingOrder(), 1);
    EXPECT_EQ (other->getProcessorSettings()->getInternalBlockSizeIndex(), 3);
    // After the restore changes the oversampling order and block size, a prepare-to-play is
    // pending.
    EXPECT_TRUE (other->getProcessorSettings()->mPrepareToPlayPending);
    EXPECT_TRUE (other->getSessionInfo()->isParameterLocked ("QXVOrbitoneNode_Main_DryWet"));
    EXPECT_TRUE (other->getSessionInfo()->isPropertyLocked (3, "ShiftStyle"));
    EXPECT_FLOAT_EQ (other->getSessionInfo()->getGlobalBPMScalar(), 2.0f);
    EXPECT_EQ (presetRecordOf (*other).name, "Bright Shift");
    EXPECT_EQ (presetRecordOf (*other).packName, "Factory");
    EXPECT_EQ (presetRecordOf (*other).identifier, "1234-abcd");
    EXPECT_EQ (presetRecordOf (*other).file.getFullPathName(), "/presets/Bright Shift.xml");
    EXPECT_EQ (presetRecordOf (*other).version, "1.2.0");
}

TEST_F (StateChunk, ARestoreAnnouncesTheLoadAsComingFromTheHost)
{
    juce::StringArray received;
    juce::var finishedPayload;
    QXVMessageListener listener (processor.get());
    // Collects identifiers in arrival order, along with the payload of the finished message.
    listener.onMessage = [&] (const QXVMessage* m) {
        received.add (m->identifier);
        if (m->identifier == "PRESET_LOAD_FINISHED")
            finishedPayload = m->payload1;
    };
    for (auto* id : { "PRESET_LOAD_STARTED", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", "PRESET_LOAD_FINISHED" })
        listener.listenToMessage (id);

    const auto saved = stateOf (*processor);
    // The call is made on this thread, and all three messages have arrived by the time it returns.
    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (received, juce::StringArray ({ "PRESET_LOAD_STARTED", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", "PRESET_LOAD_FINISHED" }));
    // The finished message's payload is the bool true.
    EXPECT_TRUE (finishedPayload.isBool() && (bool) finishedPayload);
}

TEST_F (StateChunk, BadChunksAreRefusedWithoutChangingAnythingAndOthersAsTheFormatAllows)
{
    changeEverything (*processor);
    // Every refused case must leave exactly this state.
    const auto before = stateOf (*processor);

    auto source = makeProcessor();
    const auto fresh = documentOf (stateOf (*source));

    auto withVersion = [&] (const juce::String& version) {
        auto document = std::make_unique<juce::XmlElement> (*fresh);
        document->getChildByName ("Meta")->setAttribute ("VERSION", version);
        // Adds a lock that the target lacks, so an accepted document visibly changes the state.
        document->getChildByName ("SessionInfo")->setAttribute ("PARAM_LOCK_QXVOrbitoneNode_Main_Depth", "1");
        return blockOf (*document);
    };
    auto renamedRoot = std::make_unique<juce::XmlElement> (*fresh);
    // Only the root's tag is renamed. The case list shows that such a block is still accepted.
    renamedRoot->setTagName ("SomethingElse");

    const auto freshBlock = stateOf (*source);
    juce::MemoryBlock wrongMagic (freshBlock);
    // Replaces the first byte of the magic.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    juce::MemoryBlock zeroLength (freshBlock);
    // The second uint32 is the length field at bytes 4 to 7.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    juce::MemoryBlock negativeLength (freshBlock);
    // This value reads as negative when taken as an int.
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    juce::MemoryBlock lengthBeyondData (freshBlock);
    // 2^30 bytes is far beyond the data. The case list shows this block is accepted, so the text
    // actually present is what gets read.
    static_cast<juce::uint32*> (lengthBeyondData.getData())[1] = 1u << 30;

    juce::String deep, wide, many, hiddenDeep;
    // Inside the Orbitone root these levels give MAX_ELEMENT_DEPTH plus one levels of nesting.
    for (int i = 0; i < Chunk::MAX_ELEMENT_DEPTH; ++i)
        deep = "<a>" + deep + "</a>";
    // These levels sit only inside a comment and an escaped attribute, so a depth count must skip
    // both.
    for (int i = 0; i < 2 * Chunk::MAX_ELEMENT_DEPTH; ++i)
        hiddenDeep << "<b>";
    // The loop uses <=, which gives MAX_ATTRIBUTES_PER_ELEMENT plus one attributes.
    for (int i = 0; i <= Chunk::MAX_ATTRIBUTES_PER_ELEMENT; ++i)
        wide << " a" << i << "=\"\"";
    // Together with the root this makes MAX_ELEMENTS plus one elements.
    for (int i = 0; i < Chunk::MAX_ELEMENTS; ++i)
        many << "<a/>";

    // A sentinel meaning "pass the block's own size"; no real size equals it.
    constexpr int whole = std::numeric_limits<int>::min();
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        int size;
        bool accepted;
    };
    // A 2^32+1 major version is refused rather than wrapped to 1. The versions 2.0 and 2.0.0b are
    // accepted while 2.0.0 is refused.
    const Case cases[] = {
        { "empty", {}, 0, false },
        { "header only", juce::MemoryBlock (freshBlock.getData(), 8), 8, false },
        { "four bytes", juce::MemoryBlock (freshBlock.getData(), 4), 4, false },
        { "wrong magic", wrongMagic, (int) wrongMagic.getSize(), false },
        { "length 0", zeroLength, (int) zeroLength.getSize(), false },
        { "negative length", negativeLength, (int) negativeLength.getSize(), false },
        { "not XML", rawBlock ("this is not a document"), whole, false },
        { "unterminated XML", rawBlock ("<Orbitone><Meta"), whole, false },
        { "malformed UTF-8", rawBytesBlock ("<Orbitone a=\"\xF0\x9F\"/>", 18), whole, false },
        { "newer major version", withVersion ("2.0.0"), whole, false },
        { "a major version past 32 bits", withVersion ("4294967297.0.0"), whole, false },
        { "document type declaration", rawBlock ("<!DOCTYPE x [<!ENTITY a \"&a;\">]><Orbitone>&a;</Orbitone>"), whole, false },
        // The toolkit's parser loops for ever on text after a processing instruction in an element.
        { "a processing instruction inside an element", rawBlock ("<Orbitone><Meta/><?x y?>text</Orbitone>"), whole, false },
        { "a processing instruction inside a malformed tag", rawBlock ("<Orbitone><Meta/><x (<?x y=\"1\"?>>text</Orbitone>"), whole, false },
        { "a processing instruction before the root", rawBlock ("<?xml version=\"1.0\"?><?x y?><Orbitone/>"), whole, false },
        { "nesting beyond any state", rawBlock ("<Orbitone>" + deep + "</Orbitone>"), whole, false },
        { "more attributes on an element than any state", rawBlock ("<Orbitone" + wide + "/>"), whole, false },
        { "more elements than any state", rawBlock ("<Orbitone>" + many + "</Orbitone>"), whole, false },
        { "size negative", freshBlock, -5, false },
        { "a wrong root", blockOf (*renamedRoot), whole, true },
        { "a length beyond the data", lengthBeyondData, (int) lengthBeyondData.getSize(), true },
        { "a two-part newer version", withVersion ("2.0"), whole, true },
        { "a version with a letter", withVersion ("2.0.0b"), whole, true },
        { "the XML declaration after white space", rawBlock (" \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Orbitone/>"), whole, true },
        { "deep-looking markup in a comment and an attribute",
          rawBlock ("<Orbitone><!-- " + hiddenDeep + " --><x v=\"" + hiddenDeep.replace ("<", "&lt;") + "\" w='/>'/></Orbitone>"), whole, true },
    };

    for (const auto& c : cases)
    {
        auto target = makeProcessor();
        changeEverything (*target);
        // The target's session identifier is copied from the fixture's processor so that its state
        // matches the expected state byte for byte.
        target->getSessionInfo()->getValueTree().setProperty (QXVSessionInfoDefines::SessionID,
                                                             processor->getSessionInfo()->getValueTree()[QXVSessionInfoDefines::SessionID], nullptr);
        ASSERT_EQ (stateOf (*target), before) << c.name;

        // The sentinel is replaced by the real size. The "size negative" case passes -5 as given.
        const int size = c.size == whole ? (int) c.block.getSize() : c.size;
        target->setStateInformation (c.block.getData(), size);

        const auto after = stateOf (*target);
        if (c.accepted)
        {
            EXPECT_NE (after, before) << c.name << " should have been restored";
            // The fresh document names the preset Default, so an accepted restore shows that name.
            EXPECT_EQ (presetRecordOf (*target).name, "Default") << c.name;
        }
        else
        {
            EXPECT_EQ (after, before) << c.name << " changed the state to "
                                      << juce::String::fromUTF8 ((const char*) after.getData() + 8, (int) after.getSize() - 9);
        }
    }
}

TEST_F (StateChunk, ARefusedDocumentIsLoggedOnce)
{
    const juce::String text = "<!DOCTYPE Orbitone><Orbitone><!-- logged once --></Orbitone>";
    const auto block = rawBlock (text);
    // The text is all ASCII, so its character count equals its byte count.
    const auto line = "State chunk of " + juce::String (text.length()) + " bytes not restored: holds a document type or entity declaration";
    const auto lines = [&line] {
        juce::StringArray log;
        log.addLines (QXVLogger::getLogFile().loadFileAsString());
        int count = 0;
        for (const auto& logged : log)
            count += logged.endsWith (line) ? 1 : 0;
        return count;
    };
    const auto before = lines();

    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (lines(), before + 1);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    // Offering the same refused chunk a second time adds no further log line.
    EXPECT_EQ (lines(), before + 1) << "a host offering the same chunk again adds nothing";
}

TEST_F (StateChunk, DeeplyNestedMarkupIsRefusedBeforeParsingOnASmallHostStack)
{
    // 4,000 unclosed levels: deep enough that a recursive parse overflows a 256 KiB stack.
    constexpr int levels = 4000;
    // No closing tags are written, so the chunk is refused before any recursive parse could start.
    juce::String text ("<Orbitone>");
    for (int i = 0; i < levels; ++i)
        text << "<a>";
    const auto block = rawBlock (text);

    const auto before = stateOf (*processor);
    struct Call
    {
        OrbitoneAudioProcessor* processor;
        const juce::MemoryBlock* block;
    } call { processor.get(), &block };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    // std::thread offers no way to set a stack size, so a pthread with a 256 KiB stack stands in
    // for the host's thread.
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, 256 * 1024), 0);
    pthread_t hostThread;
    // A lambda without captures converts to the function pointer that pthread_create needs. The
    // processor and the block travel through the argument.
    ASSERT_EQ (pthread_create (&hostThread, &attributes, [] (void* argument) -> void* {
        auto* c = static_cast<Call*> (argument);
        c->processor->setStateInformation (c->block->getData(), (int) c->block->getSize());
        return nullptr;
    }, &call), 0);
    pthread_join (hostThread, nullptr);
    pthread_attr_destroy (&attributes);

    // Lets anything deferred to the message thread run before the state is compared.
    orbitone::test::pumpMessages (50);
    EXPECT_EQ (stateOf (*processor), before);
}

TEST_F (StateChunk, PresetRecordValuesFollowTheirAttributes)
{
    const auto existing = orbitone::test::getTemporaryHome().getChildFile ("Warm Ring.xml");
    // A file that really exists, so its name can stand in for an empty preset name.
    ASSERT_TRUE (existing.replaceWithText ("<x/>"));
    const auto fresh = documentOf (stateOf (*processor));

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> edit;
        juce::String expectedName, expectedPack, expectedUid, expectedPath;
    };
    const Case cases[] = {
        { "empty name, existing file", [&] (juce::XmlElement& meta) {
              meta.setAttribute ("preset_file_path", existing.getFullPathName());
              meta.setAttribute ("preset_file_name", "");
          },
          "Warm Ring", "", "NA", existing.getFullPathName() },
        { "empty name, missing file", [] (juce::XmlElement& meta) {
              meta.setAttribute ("preset_file_path", "/nowhere/Gone.xml");
              meta.setAttribute ("preset_file_name", "");
          },
          "", "", "NA", "/nowhere/Gone.xml" },
        { "name attribute in other case is not found", [] (juce::XmlElement& meta) {
              meta.removeAttribute ("preset_file_name");
              meta.setAttribute ("PRESET_FILE_NAME", "Loud");
          },
          "Default", "", "NA", "" },
        { "absent attributes take defaults", [] (juce::XmlElement& meta) {
              meta.removeAllAttributes();
          },
          "Default", "User", "NA", "" },
        { "a relative path names no file", [] (juce::XmlElement& meta) {
              meta.setAttribute ("preset_file_path", "relative/Preset.xml");
          },
          "Default", "", "NA", "" },
    };

    for (const auto& c : cases)
    {
        auto document = std::make_unique<juce::XmlElement> (*fresh);
        c.edit (*document->getChildByName ("session_preset_meta"));
        const auto block = blockOf (*document);

        auto target = makeProcessor();
        target->setStateInformation (block.getData(), (int) block.getSize());
        const auto& record = presetRecordOf (*target);
        EXPECT_EQ (record.name, c.expectedName) << c.name;
        EXPECT_EQ (record.packName, c.expectedPack) << c.name;
        EXPECT_EQ (record.identifier, c.expectedUid) << c.name;
        EXPECT_EQ (record.file.getFullPathName(), c.expectedPath) << c.name;
    }
}

TEST_F (StateChunk, SessionElementIsFoundInAnyCaseAndMissingPartsTakeDefaults)
{
    auto document = documentOf (stateOf (*processor));
    auto* session = document->getChildByName ("SessionInfo");
    // A lower-case tag is still found as the session element.
    session->setTagName ("sessioninfo");
    session->setAttribute ("SESSION_ID", "0123456789abcdef0123456789abcdef");
    session->removeAttribute ("GLOBAL_BPM_SCALAR");
    document->removeChildElement (document->getChildByName ("session_preset_meta"), true);
    // With the section removed, the processor settings fall back to their defaults, checked below
    // as 0 and 5.
    document->getChildByName ("App_State")->removeChildElement (document->getChildByName ("App_State")->getChildByName ("Global_Properties"), true);

    auto target = makeProcessor();
    changeEverything (*target);
    const auto block = blockOf (*document);
    target->setStateInformation (block.getData(), (int) block.getSize());

    const auto& tree = target->getSessionInfo()->getValueTree();
    EXPECT_EQ (tree[QXVSessionInfoDefines::SessionID].toString(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ ((double) tree[QXVSessionInfoDefines::GlobalBPMScalar], 1.0);
    // The restored session tree replaces the target's, so the DryWet lock set by changeEverything
    // is gone.
    EXPECT_FALSE (target->getSessionInfo()->isParameterLocked ("QXVOrbitoneNode_Main_DryWet")) << "the restored tree replaced the old one";
    EXPECT_EQ (presetRecordOf (*target).name, "Default");
    EXPECT_EQ (presetRecordOf (*target).packName, "User");
    EXPECT_EQ (target->getProcessorSettings()->getOversamplingOrder(), 0);
    EXPECT_EQ (target->getProcessorSettings()->getInternalBlockSizeIndex(), 5);
}

TEST_F (StateChunk, ARestoreFromAnotherThreadIsAppliedOnTheMessageThreadBeforeTheHostsCallReturns)
{
    auto source = makeProcessor();
    changeEverything (*source);
    const auto saved = stateOf (*source);
    // Kept for comparison with the state after the restore.
    const auto canonical = saved;

    // Bytes the host sent, not in this plug-in's own layout, so the pending copy is recognisable.
    auto document = documentOf (saved);
    // The default TextFormat re-serialises the document differently from the chunk's one-line
    // layout, so the pending bytes can be told apart.
    const auto hostBlock = rawBlock (document->toString (juce::XmlElement::TextFormat()));

    // The restore is made from a host thread and waits for the message thread, which this thread
    // is holding.
    HostCall restore ([&] { processor->setStateInformation (hostBlock.getData(), (int) hostBlock.getSize()); });

    // The message thread has not run yet: the host's call waits, and a state asked for meanwhile
    // is the pending one.
    ASSERT_TRUE (waitHoldingTheMessageThread ([&] { return Chunk::of (processor.get())->isRestorePending(); }, 10000));
    juce::MemoryBlock pending;
    // A save from another host thread returns the pending bytes exactly as the host sent them.
    onHostThread ([&] { processor->getStateInformation (pending); });
    EXPECT_FALSE (restore.hasReturned()) << "the host's call returns only once the restore is applied";
    EXPECT_EQ (pending, hostBlock) << "a state asked for meanwhile is the pending one";

    // The call returns by its own wait's end at the latest; whether the restore was applied by then
    // is what the checks below tell.
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return restore.hasReturned(); }, 20000));
    EXPECT_FLOAT_EQ (processor->getParameters()[0]->getValue(), 0.25f) << "applied when the call returned";
    // The state matches the source's even though the bytes came in a different layout.
    orbitone::test::expectSameState (canonical, stateOf (*processor));

    // What the host sets after the call stands: nothing of the restore lands later.
    processor->getParameters()[0]->setValueNotifyingHost (0.75f);
    // Pumps messages so that any late part of the restore would overwrite the 0.75 and fail the
    // check.
    orbitone::test::pumpMessages (600);
    EXPECT_FLOAT_EQ (processor->getParameters()[0]->getValue(), 0.75f);
}

// The message thread is held past the host's wait (this test's thread pumps no messages): the host's
// call returns with the restore pending, and what the host sets then stands when the restore lands,
// in the state saved meanwhile too. Everything else comes from the chunk.
TEST_F (StateChunk, WhatTheHostSetsAfterARestoreOutlivedItsWaitStandsWhenItLands)
{
    auto source = makeProcessor();
    for (int index = 0; index < 19; ++index)
        source->getParameters()[index]->setValueNotifyingHost (0.42f);
    const auto saved = stateOf (*source);
    // The host's call returns with this value still in place, as checked at the end of the thread
    // below.
    const auto before = processor->getParameters()[0]->getValue();

    juce::MemoryBlock savedMeanwhile;
    float readAtReturn = -1.0f;
    std::thread hostThread ([&] {
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        readAtReturn = processor->getParameters()[0]->getValue();
        // As the wrapper passes a host's setParameter on.
        processor->getParameters()[0]->setValueNotifyingHost (0.123f);
        processor->getParameters()[2]->setValueNotifyingHost (0.77f);
        // Saved on the host thread while the restore is still pending.
        processor->getStateInformation (savedMeanwhile);
    });
    hostThread.join();
    EXPECT_FLOAT_EQ (readAtReturn, before) << "the restore is still pending";
    EXPECT_TRUE (Chunk::of (processor.get())->isRestorePending());

    // Saved meanwhile: the state the restore will leave, with the host's set.
    const auto meanwhile = documentOf (savedMeanwhile);
    ASSERT_NE (meanwhile, nullptr);
    const auto* parameters = meanwhile->getChildByName ("App_State")->getChildByName ("Parameters");
    // InputGain and DryWet are the entries for parameters 0 and 2. They hold the host's sets,
    // while OutputGain holds the chunk's value.
    EXPECT_NEAR (parameters->getChildByName ("QXVOrbitoneNode_Main_InputGain")->getDoubleAttribute ("unmapped_value"), 0.123, 1e-6);
    EXPECT_NEAR (parameters->getChildByName ("QXVOrbitoneNode_Main_DryWet")->getDoubleAttribute ("unmapped_value"), 0.77, 1e-6);
    // The mapped value agrees with the host's set, not with the chunk.
    EXPECT_NEAR (parameters->getChildByName ("QXVOrbitoneNode_Main_DryWet")->getDoubleAttribute ("mapped_value"), 0.77, 1e-6);
    EXPECT_NEAR (parameters->getChildByName ("QXVOrbitoneNode_Main_OutputGain")->getDoubleAttribute ("unmapped_value"), 0.42, 1e-6);

    // waitUntil lets the message thread run, so the pending restore lands.
    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return ! Chunk::of (processor.get())->isRestorePending(); }, 10000));
    EXPECT_FLOAT_EQ (processor->getParameters()[0]->getValue(), 0.123f) << "the host's set stands";
    EXPECT_FLOAT_EQ (processor->getParameters()[2]->getValue(), 0.77f) << "the host's set stands";
    for (int index = 0; index < 19; ++index)
        if (index != 0 && index != 2)
            EXPECT_FLOAT_EQ (processor->getParameters()[index]->getValue(), 0.42f) << "parameter " << index;

    // Once it has landed, a new restore is the host's newer word again, on every parameter.
    processor->getParameters()[0]->setValueNotifyingHost (0.9f);
    std::atomic<bool> restoredAgain { false };
    std::thread again ([&] {
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        restoredAgain = true;
    });
    const bool againInTime = orbitone::test::waitUntil ([&] { return restoredAgain.load(); }, 10000);
    // Joined before the ASSERT, because returning from the test with a joinable std::thread would
    // call std::terminate.
    again.join();
    ASSERT_TRUE (againInTime);
    EXPECT_FLOAT_EQ (processor->getParameters()[0]->getValue(), 0.42f);
}

// The message thread is held (this test's thread pumps only when it says so) while restores from host
// threads wait: what the host sets after a restore arrived stands when it lands, and a state saved
// meanwhile holds it. A second restore arriving during the wait is the host's newer word on what it
// holds, sets made before it included; what the host sets after it stands again, also on a parameter
// whose mapping the restore switches while the open editor has switches convert values.
TEST_F (StateChunk, WhatTheHostSetsWhileARestoreWaitsStandsWhenItLands)
{
    const auto first = stateWithEveryParameterAt (0.42f);
    auto secondDocument = documentOf (stateWithEveryParameterAt (0.6f));
    // The second chunk switches the frequency parameter to mapping 1.
    secondDocument->getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("QXVOrbitoneNode_Main")->setAttribute (
        "FrequencyCurrentMapping", 1);
    const auto second = blockOf (*secondDocument);
    auto& parameters = processor->getParameters();
    auto* frequency = dynamic_cast<QXVParameter*> (parameters[8]);
    // Value conversion on a mapping switch is turned on, as with the editor open.
    frequency->setMappingConversionActive (true);
    ASSERT_EQ (frequency->getCurrentMappingIndex(), 0);
    // The output fades back in with the values that stand, never with the chunk's first.
    std::vector<float> valuesAtLoadFinished;
    QXVMessageListener listener (processor.get());
    // Captures parameter 5 and the frequency parameter when the load-finished message arrives.
    listener.onMessage = [&] (const QXVMessage*) { valuesAtLoadFinished = { parameters[5]->getValue(), frequency->getValue() }; };
    listener.listenToMessage ("PRESET_LOAD_FINISHED");
    auto* chunk = Chunk::of (processor.get());

    HostCall firstRestore ([&] { processor->setStateInformation (first.getData(), (int) first.getSize()); });
    ASSERT_TRUE (waitHoldingTheMessageThread ([&] { return chunk->isRestorePending(); }, 10000));
    // Automation that stops during the wait, and a set on another parameter.
    onHostThread ([&] {
        // The last of the three values, 0.123, is the one that must stand.
        for (const auto value : { 0.2f, 0.25f, 0.123f })
            parameters[0]->setValueNotifyingHost (value);
        parameters[2]->setValueNotifyingHost (0.77f);
    });
    juce::MemoryBlock savedMeanwhile;
    onHostThread ([&] { processor->getStateInformation (savedMeanwhile); });
    EXPECT_FLOAT_EQ (unmappedValueIn (savedMeanwhile, 0, *processor), 0.123f);
    EXPECT_FLOAT_EQ (unmappedValueIn (savedMeanwhile, 2, *processor), 0.77f);
    EXPECT_FLOAT_EQ (unmappedValueIn (savedMeanwhile, 5, *processor), 0.42f);

    HostCall secondRestore ([&] { processor->setStateInformation (second.getData(), (int) second.getSize()); });
    // Waits until a save returns the second chunk's bytes, which shows it has replaced the pending
    // first restore.
    ASSERT_TRUE (waitHoldingTheMessageThread (
        [&] {
            juce::MemoryBlock pending;
            processor->getStateInformation (pending);
            return pending == second;
        },
        10000));
    onHostThread ([&] {
        // These sets come after the second restore arrived, so they must survive its landing.
        parameters[5]->setValueNotifyingHost (0.9f);
        frequency->setValueNotifyingHost (0.3f);
    });
    EXPECT_FALSE (firstRestore.hasReturned() || secondRestore.hasReturned()) << "both restores still wait for the message thread";

    ASSERT_TRUE (orbitone::test::waitUntil ([&] { return firstRestore.hasReturned() && secondRestore.hasReturned(); }, 10000));
    EXPECT_FALSE (chunk->isRestorePending());
    // Parameters 5 and 8 keep the host's later sets. Every other parameter reads 0.6 from the
    // second chunk, including 0 and 2, whose sets came before it.
    const std::map<int, float> setLast { { 5, 0.9f }, { 8, 0.3f } };
    for (int index = 0; index < (int) parameters.size(); ++index)
        EXPECT_FLOAT_EQ (parameters[index]->getValue(), setLast.count (index) != 0 ? setLast.at (index) : 0.6f) << "parameter " << index;
    // By the time the load-finished message arrives, the values already are the host's sets.
    EXPECT_EQ (valuesAtLoadFinished, std::vector<float> ({ 0.9f, 0.3f }));
    ASSERT_EQ (frequency->getCurrentMappingIndex(), 1);
    const auto& notes = frequency->getCurrentMapping();
    // The mapped value is the host's 0.3, denormalised and snapped on mapping 1.
    EXPECT_FLOAT_EQ (frequency->getMappedValue(), QXVParameter::snap (notes, QXVParameter::denormalise (notes, 0.3f)));
}

// A host thread sets a parameter while the restore is being applied on the message thread, whether the
// host's call came on that thread or on another: the set stands, and a state saved on another thread
// meanwhile is the restored one with that set.
TEST_F (StateChunk, WhatTheHostSetsWhileARestoreIsAppliedStands)
{
    const auto saved = stateWithEveryParameterAt (0.42f);
    for (const bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "the host's call on another thread" : "the host's call on the message thread");
        auto target = makeProcessor();
        auto& parameters = target->getParameters();
        juce::MemoryBlock savedMeanwhile;
        QXVMessageListener listener (target.get());
        // During the application, a host thread sets parameter 4 and saves. Because onHostThread
        // blocks, the message thread stays held for the whole exchange.
        listener.onMessage = [&] (const QXVMessage*) {
            onHostThread ([&] {
                parameters[4]->setValueNotifyingHost (0.9f);
                target->getStateInformation (savedMeanwhile);
            });
        };
        listener.listenToMessage ("PRESET_LOAD_STARTED");

        if (fromAnotherThread)
        {
            HostCall restore ([&] { target->setStateInformation (saved.getData(), (int) saved.getSize()); });
            // waitUntil lets the restore land. The HostCall joins its thread when the block ends.
            ASSERT_TRUE (orbitone::test::waitUntil ([&] { return restore.hasReturned(); }, 10000));
        }
        else
        {
            target->setStateInformation (saved.getData(), (int) saved.getSize());
        }

        for (int index = 0; index < (int) parameters.size(); ++index)
            EXPECT_FLOAT_EQ (parameters[index]->getValue(), index == 4 ? 0.9f : 0.42f) << "parameter " << index;
        EXPECT_FLOAT_EQ (unmappedValueIn (savedMeanwhile, 4, *target), 0.9f);
        EXPECT_FLOAT_EQ (unmappedValueIn (savedMeanwhile, 5, *target), 0.42f);
    }
}

namespace
{
// Added after the chunk's listener, so JUCE tells it first: it holds a host thread setting the given
// value after JUCE stored the value and before the chunk hears of it.
class HoldBeforeTheChunkHears : private juce::AudioProcessorParameter::Listener
{
public:
    HoldBeforeTheChunkHears (juce::AudioProcessorParameter& parameter, float value) : mParameter (parameter), mValue (value)
    {
        // Registers at construction, so it must be built after the processor's chunk has added its
        // own listener.
        mParameter.addListener (this);
    }
    ~HoldBeforeTheChunkHears() override { mParameter.removeListener (this); }
    bool waitUntilHeld() { return mHeld.wait (10000); }
    void release() { mReleased.signal(); }

private:
    void parameterValueChanged (int, float newValue) override
    {
        // Acts only on the given value set from a non-message thread, so the restore's own sets on
        // the message thread pass through.
        if (newValue != mValue || juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        mHeld.signal();
        // Waits at most 20 seconds, or until release is called.
        mReleased.wait (20000);
    }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& mParameter;
    const float mValue;
    // Both events reset manually, so once signalled they stay signalled.
    juce::WaitableEvent mHeld { true }, mReleased { true };
};
} // namespace

// A host thread has set a parameter (its value noted) and sets it again; the restore lands while
// JUCE has stored the newer value and not yet told the chunk. The newer value stands: the re-apply
// of the noted one, written in between, does not.
TEST_F (StateChunk, WhatTheHostSetsStandsWhenTheRestoreLandsBeforeTheChunkHearsOfIt)
{
    const auto saved = stateWithEveryParameterAt (0.42f);
    auto& parameters = processor->getParameters();
    auto* chunk = Chunk::of (processor.get());
    HoldBeforeTheChunkHears hold (*parameters[4], 0.9f);

    HostCall restore ([&] { processor->setStateInformation (saved.getData(), (int) saved.getSize()); });
    ASSERT_TRUE (waitHoldingTheMessageThread ([&] { return chunk->isRestorePending(); }, 10000));
    // The chunk notes this first set of 0.8 before the newer one.
    onHostThread ([&] { parameters[4]->setValueNotifyingHost (0.8f); });
    // Held, the thread keeps the parameter's listener lock: the landing tells no listener of it, as
    // the restore leaves it at the 0.9 it holds.
    std::thread newer ([&] { parameters[4]->setValueNotifyingHost (0.9f); });
    const bool held = hold.waitUntilHeld();
    // Waits for the landing while the newer set is still held inside its listener call.
    const bool landed = orbitone::test::waitUntil ([&] { return ! chunk->isRestorePending(); }, 20000);
    // Released only after the landing, so the chunk hears of 0.9 afterwards.
    hold.release();
    newer.join();
    // The ASSERTs come after the join, so no thread is left running.
    ASSERT_TRUE (held);
    ASSERT_TRUE (landed);

    for (int index = 0; index < (int) parameters.size(); ++index)
        EXPECT_FLOAT_EQ (parameters[index]->getValue(), index == 4 ? 0.9f : 0.42f) << "parameter " << index;
}

namespace
{
// How many parameters of a chunk store a mapped value that the stored normalised value does not
// give on the mapping the chunk itself names for that parameter.
int countDisagreeingPairs (const juce::MemoryBlock& block, juce::AudioProcessor& processor)
{
    const auto document = documentOf (block);
    if (document == nullptr)
        return 1000;
    const auto* appState = document->getChildByName ("App_State");
    const auto* parameters = appState != nullptr ? appState->getChildByName ("Parameters") : nullptr;
    const auto* nodes = appState != nullptr ? appState->getChildByName ("Node_Properties") : nullptr;
    const auto* node = nodes != nullptr ? nodes->getChildByName ("QXVOrbitoneNode_Main") : nullptr;
    if (parameters == nullptr || node == nullptr)
        return 1000;

    int disagreeing = 0;
    for (auto* hostParameter : processor.getParameters())
    {
        auto* parameter = dynamic_cast<QXVParameter*> (hostParameter);
        const auto* entry = parameters->getChildByName (parameter->paramID);
        const auto& info = parameter->getParamInfo();
        // The mapping is read from the chunk's own node properties, defaulting to 0 when the
        // parameter names no mapping property.
        const auto mappingIndex = info.currentMappingPropertyID.isValid() ? node->getIntAttribute (info.currentMappingPropertyID.toString(), 0) : 0;
        // The index is clamped into range: with 3 mappings, an index of 5 uses mapping 2.
        const auto& mapping = info.mappings.getReference (juce::jlimit (0, info.mappings.size() - 1, mappingIndex));
        const auto normalised = (float) entry->getDoubleAttribute ("unmapped_value");
        const auto expected = QXVParameter::snap (mapping, QXVParameter::denormalise (mapping, normalised));
        // A pair counts as disagreeing when the stored mapped value differs, beyond rounding, from
        // the value computed from the stored normalised one.
        if (! QXVParameter::agreeUpToRounding (mapping, expected, entry->getDoubleAttribute ("mapped_value")))
            ++disagreeing;
    }
    return disagreeing;
}
} // namespace

// A host saves on a worker thread while another of its threads automates every parameter and the
// message thread switches node properties and mappings: every chunk is one consistent state.
TEST_F (StateChunk, SavesOnOtherThreadsAreConsistentWhileHostAndMessageThreadsChangeTheState)
{
    auto* frequency = dynamic_cast<QXVParameter*> (processor->getParameters()[8]);
    const int numMappings = frequency->getParamInfo().mappings.size();
    ASSERT_GT (numMappings, 1);

    std::atomic<bool> stop { false };
    std::atomic<int> chunks { 0 }, disagreeing { 0 };
    std::thread saver ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            disagreeing += countDisagreeingPairs (block, *processor);
            ++chunks;
        }
    });
    std::thread automation ([&] {
        float value = 0.0f;
        while (! stop.load())
        {
            // Uses setValue directly, without notifying the host.
            for (auto* parameter : processor->getParameters())
                parameter->setValue (value);
            // The value steps by 0.113 and wraps to 0.05 once it passes 0.9; for example 0.904
            // goes to 0.05.
            value = value > 0.9f ? 0.05f : value + 0.113f;
        }
    });

    auto& state = effectNodeOf (*processor).getNodeState();
    // Runs at least 300 rounds and keeps going until 2000 chunks have been saved.
    for (int i = 0; i < 300 || chunks.load() < 2000; ++i)
    {
        // Cycles through every mapping, three ShiftMode values and seven FMSource values.
        state.setProperty ("FrequencyCurrentMapping", i % numMappings, nullptr);
        state.setProperty ("ShiftMode", i % 3, nullptr);
        state.setProperty ("FMSource", i % 7, nullptr);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    // Both worker threads are signalled to stop and then joined before the count is read.
    stop = true;
    saver.join();
    automation.join();

    EXPECT_EQ (disagreeing.load(), 0) << "of " << chunks.load() << " chunks";
}
