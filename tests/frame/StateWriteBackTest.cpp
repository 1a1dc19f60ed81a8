// What a restore or a preset load keeps, the plug-in writes again in every chunk and sub-preset after
// it, and escaping makes text grow on the way out. Content the reader takes at its limits must
// therefore either come back from what the plug-in then writes, whatever the user adds before
// saving, or be refused by the load before anything changes.
#include "support/PluginInstances.h"
#include "support/ChunkExpectations.h"
#include "support/TestEnvironment.h"

#include "processor/OrbitoneAudioProcessor.h"
#include "frame/QXVGuardedXmlReader.h"
#include "processor/QXVPluginStateChunk.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVStoredXmlWriter.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "parameters/QXVParameter.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "frame/QXVPresetManagerInterface.h"
#include "presets/QXVSubPresetActions.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
using orbitone::test::makeProcessor;
using orbitone::test::stateOf;
using Chunk = QXVPluginStateChunk;
constexpr int EFFECT_NODE = 3;
// Every document below sets the first parameter to this; a load took effect when it holds it.
constexpr float MARKER = 0.3125f;
constexpr float UNMARKED = 0.5f;

juce::MemoryBlock blockOfText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) Chunk::MAGIC_NUMBER);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String textOfBlock (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

bool readerTakes (const juce::String& text)
{
    return QXVGuardedXmlReader::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), Chunk::STATE_LIMITS).document != nullptr;
}

QXVProcessorNodeBase& effectNodeOf (OrbitoneAudioProcessor& processor)
{
    return *processor.getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE);
}

QXVSubPresetActions& subPresetActionsOf (OrbitoneAudioProcessor& processor)
{
    return *processor.getPresetManagerInterface()->getSubPresetActions();
}

juce::String subPresetTextOf (OrbitoneAudioProcessor& processor)
{
    auto tree = subPresetActionsOf (processor).getStandardSubPreset (EFFECT_NODE, "Saved");
    QXVSubPresetActions::stampFileMeta (tree);
    return QXVStoredXmlWriter::toText (tree);
}

// What a user can add to a state before saving it: every lock, the bypass, and names and a path at
// their longest, of the character that grows most when written.
void addEverythingTheUserCan (OrbitoneAudioProcessor& processor)
{
    auto* session = processor.getSessionInfo();
    for (auto* hostParameter : processor.getParameters())
        if (auto* parameter = dynamic_cast<QXVParameter*> (hostParameter))
            session->getValueTree().setProperty (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + parameter->paramID, true, nullptr);

    auto fresh = makeProcessor();
    const auto& freshNode = effectNodeOf (*fresh).getNodeState();
    for (int i = 0; i < freshNode.getNumProperties(); ++i)
        session->setPropertyLocked (EFFECT_NODE, freshNode.getPropertyName (i), true);
    session->setPropertyLocked (EFFECT_NODE, "Bypassed", true);
    session->getValueTree().setProperty (QXVSessionInfoDefines::GlobalBPMScalar, 0.25, nullptr);
    session->clearNewSessionFlag();

    const auto longest = juce::String::repeatedString ("\"", 255);
    auto& node = effectNodeOf (processor).getNodeState();
    node.setProperty ("Bypassed", true, nullptr);
    node.setProperty ("SubPresetName", longest, nullptr);

    auto& record = *processor.getPresetManagerInterface()->getCurrentPresetInfo();
    record.file = juce::File ("/" + juce::String::repeatedString ("\"", 4000));
    record.name = longest;
    record.packName = longest;
    record.identifier = juce::Uuid().toString();
}

// Documents whose first parameter is MARKER, as the plug-in writes them, with room for content.
struct Base
{
    juce::String chunk, subPreset, preset;
};

const Base& base()
{
    static const Base texts = [] {
        auto source = makeProcessor();
        source->getParameters()[0]->setValueNotifyingHost (MARKER);
        Base made;
        made.chunk = textOfBlock (stateOf (*source));
        made.subPreset = subPresetTextOf (*source);
        // A full preset file holds the sections of the chunk without its session and record.
        auto document = Chunk::parseBlock (stateOf (*source).getData(), (int) stateOf (*source).getSize());
        document->deleteAllChildElementsWithTagName ("SessionInfo");
        document->deleteAllChildElementsWithTagName ("session_preset_meta");
        made.preset = QXVStoredXmlWriter::toText (*document);
        return made;
    }();
    return texts;
}

// Puts attributes into the start tag of the first element of that name, and children into it.
juce::String withContent (const juce::String& text, const juce::String& tagName, const juce::String& attributes, const juce::String& children)
{
    const auto start = text.indexOf ("<" + tagName + " ") >= 0 ? text.indexOf ("<" + tagName + " ") : text.indexOf ("<" + tagName + ">");
    const auto end = text.indexOf (start, ">");
    jassert (start >= 0 && end > start);
    const bool empty = text[end - 1] == '/';
    const auto tagEnd = empty ? end - 1 : end;
    auto result = text.substring (0, tagEnd) + attributes;
    if (empty)
        return result + (children.isEmpty() ? "/>" : ">" + children + "</" + tagName + ">") + text.substring (end + 1);
    return result + ">" + children + text.substring (end + 1);
}

// Text built piece by piece reserves its room first: a String grows by exactly what each piece adds,
// so a document of megabytes would otherwise be copied whole for every piece.
juce::String emptyWithRoomFor (size_t bytes)
{
    juce::String text;
    text.preallocateBytes (bytes);
    return text;
}

juce::String attributesOf (int count, const juce::String& prefix, const juce::String& value = "1")
{
    auto attributes = emptyWithRoomFor ((size_t) count * (prefix.getNumBytesAsUTF8() + value.getNumBytesAsUTF8() + 16));
    for (int i = 0; i < count; ++i)
        attributes << " " << prefix << i << "=\"" << value << "\"";
    return attributes;
}

// n characters of '"', in single-quoted values of at most 60000: each is written back as &quot;.
juce::String quotesOf (int count)
{
    auto attributes = emptyWithRoomFor ((size_t) count + 16 * (size_t) (count / 60000 + 1));
    for (int i = 0; count > 0; ++i, count -= 60000)
        attributes << " q" << i << "='" << juce::String::repeatedString ("\"", juce::jmin (count, 60000)) << "'";
    return attributes;
}

// n '=' signs in one value: the reader counts them with the attributes.
juce::String equalsOf (int count) { return " e=\"" + juce::String::repeatedString ("=", count) + "\""; }

juce::String elementsOf (int count, const juce::String& element = "<u/>") { return juce::String::repeatedString (element, count); }

juce::String nestedOf (int levels) { return juce::String::repeatedString ("<n>", levels) + juce::String::repeatedString ("</n>", levels); }

// count attributes of 64-character values on elements with 1000-character names, deep down: each
// starts a line of its own in the layout sub-presets are written in, indented past the name.
juce::String wrappedAttributesOf (int count)
{
    const auto longName = "L" + juce::String::repeatedString ("o", 999);
    auto leaves = emptyWithRoomFor ((size_t) (count / 150 + 1) * (longName.getNumBytesAsUTF8() + 150 * 96 + 8));
    for (int i = 0; count > 0; ++i, count -= 150)
        leaves << "<" << longName << attributesOf (juce::jmin (count, 150), "w", juce::String::repeatedString ("v", 64)) << "/>";
    return juce::String::repeatedString ("<d>", 50) + leaves + juce::String::repeatedString ("</d>", 50);
}

enum class Entry
{
    HostRestore,
    SubPresetFile,
    PresetFile
};

// Loads the document the way the entry does; true when the load took effect.
bool load (OrbitoneAudioProcessor& processor, Entry entry, const juce::String& text)
{
    processor.getParameters()[0]->setValueNotifyingHost (UNMARKED);
    if (entry == Entry::HostRestore)
    {
        const auto block = blockOfText (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    else
    {
        auto file = orbitone::test::getTemporaryHome().getChildFile ("Loaded.xml");
        file.replaceWithText (text, false, false, "\r\n");
        auto* presets = processor.getPresetManagerInterface();
        if (entry == Entry::SubPresetFile)
            presets->getSubPresetActions()->loadSubPreset (file, presets->getSubPresetActions()->getStandardSubPresetLoadFunction (EFFECT_NODE),
                                                           "Orbitone", false);
        else
            presets->getPresetActions()->loadDiskBasedPresetFile (file, "User");
    }
    return processor.getParameters()[0]->getValue() == MARKER;
}

struct Case
{
    const char* name;
    Entry entry;
    std::function<juce::String (int)> documentWith; // n units of the content that grows or adds up
};

// The first n whose document the reader refuses.
int readerLimitOf (const Case& c)
{
    int taken = 0, refused = 1;
    while (readerTakes (c.documentWith (refused)))
        taken = std::exchange (refused, refused * 2);
    while (refused - taken > 1)
    {
        const auto middle = taken + (refused - taken) / 2;
        (readerTakes (c.documentWith (middle)) ? taken : refused) = middle;
    }
    return refused;
}

// The largest n below that which a load still takes.
int largestAccepted (OrbitoneAudioProcessor& target, const Case& c, int readerLimit)
{
    int accepted = 0, refused = readerLimit;
    while (refused - accepted > 1)
    {
        const auto middle = accepted + (refused - accepted) / 2;
        (load (target, c.entry, c.documentWith (middle)) ? accepted : refused) = middle;
    }
    return accepted;
}
} // namespace

TEST (StateWriteBack, WhatALoadKeepsAtTheLimitsComesBackAfterTheUserAddsEverythingOrTheLoadRefusesIt)
{
    const auto& texts = base();
    const auto inSession = [&texts] (std::function<std::pair<juce::String, juce::String> (int)> content) {
        return [&texts, content] (int n) {
            const auto [attributes, children] = content (n);
            return withContent (texts.chunk, "SessionInfo", attributes, children);
        };
    };
    const auto inNode = [] (const juce::String& text, const juce::String& tagName, std::function<std::pair<juce::String, juce::String> (int)> content) {
        return [text, tagName, content] (int n) {
            const auto [attributes, children] = content (n);
            return withContent (text, tagName, attributes, children);
        };
    };

    const Case cases[] = {
        { "attributes of the session element", Entry::HostRestore, inSession ([] (int n) { return std::pair (attributesOf (n, "s"), juce::String()); }) },
        { "elements in the session", Entry::HostRestore, inSession ([] (int n) { return std::pair (juce::String(), elementsOf (n)); }) },
        { "attributes in the session's elements", Entry::HostRestore,
          inSession ([] (int n) {
              return std::pair (juce::String(), elementsOf (n / 100, "<u" + attributesOf (100, "a") + "/>") + "<u" + attributesOf (n % 100, "a") + "/>");
          }) },
        { "quotes that grow sixfold, 256 a step", Entry::HostRestore,
          inSession ([] (int n) { return std::pair (quotesOf (256 * n), juce::String()); }) },
        { "'=' signs", Entry::HostRestore, inSession ([] (int n) { return std::pair (equalsOf (n), juce::String()); }) },
        { "nesting in the session", Entry::HostRestore, inSession ([] (int n) { return std::pair (juce::String(), nestedOf (n)); }) },
        { "node attributes wrapped to long lines in a sub-preset", Entry::HostRestore,
          inNode (texts.chunk, "QXVOrbitoneNode_Main", [] (int n) { return std::pair (juce::String(), wrappedAttributesOf (n)); }) },
        { "attributes of the node element", Entry::HostRestore,
          inNode (texts.chunk, "QXVOrbitoneNode_Main", [] (int n) { return std::pair (attributesOf (n, "p"), juce::String()); }) },
        { "nesting in a sub-preset's node, two levels deeper in a chunk", Entry::SubPresetFile,
          inNode (texts.subPreset, "Node_Properties", [] (int n) { return std::pair (juce::String(), nestedOf (n)); }) },
        { "'=' signs in a sub-preset's node", Entry::SubPresetFile,
          inNode (texts.subPreset, "Node_Properties", [] (int n) { return std::pair (equalsOf (n), juce::String()); }) },
        { "'=' signs in a preset file's node", Entry::PresetFile,
          inNode (texts.preset, "QXVOrbitoneNode_Main", [] (int n) { return std::pair (equalsOf (n), juce::String()); }) },
    };

    auto target = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (load (*target, c.entry, c.documentWith (0)));

        const auto readerLimit = readerLimitOf (c);
        const auto largest = largestAccepted (*target, c, readerLimit);
        ASSERT_GT (largest, 0);

        // One step further is refused before anything changes, even where the reader takes it.
        if (largest + 1 < readerLimit)
        {
            target->getParameters()[0]->setValueNotifyingHost (UNMARKED);
            const auto unmarked = stateOf (*target);
            EXPECT_FALSE (load (*target, c.entry, c.documentWith (largest + 1)));
            EXPECT_EQ (stateOf (*target), unmarked) << "a refused load changed the state";
        }

        // What was taken comes back from the chunk and the sub-preset saved after the user added
        // all they can.
        auto loaded = makeProcessor();
        ASSERT_TRUE (load (*loaded, c.entry, c.documentWith (largest)));
        addEverythingTheUserCan (*loaded);
        const auto saved = stateOf (*loaded);
        if (Chunk::parseBlock (saved.getData(), (int) saved.getSize()) == nullptr)
        {
            ADD_FAILURE() << "the saved chunk of " << saved.getSize() << " bytes does not read back";
            continue;
        }

        auto reopened = makeProcessor();
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (reopened->getParameters()[0]->getValue(), MARKER) << "the saved chunk was not restored";
        orbitone::test::expectSameState (saved, stateOf (*reopened));

        const auto subPreset = subPresetTextOf (*reopened);
        EXPECT_TRUE (readerTakes (subPreset)) << "the sub-preset saved is " << subPreset.getNumBytesAsUTF8() << " bytes";
        auto another = makeProcessor();
        EXPECT_TRUE (load (*another, Entry::SubPresetFile, subPreset)) << "the sub-preset saved was not loaded";
    }
}

// The toolkit took the size a "base64:" value names on trust: "-1." threw out of the host's call,
// and a hundred bytes naming 300 MB made a state that saved as 400 MB and never read back. A value
// is binary only as the writer writes one; anything else stays text, and every value is saved
// again as it came.
TEST (StateWriteBack, BinaryValuesAreTakenOnlyAsTheWriterWritesThemAndComeBackAsTheyCame)
{
    const struct
    {
        const char* value;
        int binaryBytes; // -1: kept as text
    } cases[] = {
        { "-1.AAAA", -1 },
        { "300000000.AAAA", -1 },
        { "4294967297.", -1 },
        { "3.AAA", -1 },
        { "3.AAAAA", -1 },
        { "+3.AAAA", -1 },
        { "3.AA!A", -1 },
        { "03.AAAA", -1 },
        { ".", -1 },
        { "5.Ab+.9zY", -1 }, // bits past the last byte: written back otherwise
        { "3.AAAA", 3 },
        { "0.", 0 },
        { "5.Ab+.9zI", 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        const auto text = withContent (base().chunk, "SessionInfo", " base64:blob=\"" + juce::String (c.value) + "\"", {});
        auto target = makeProcessor();
        try
        {
            EXPECT_TRUE (load (*target, Entry::HostRestore, text));
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "the restore threw " << e.what();
            continue;
        }

        const auto& session = target->getSessionInfo()->getValueTree();
        if (c.binaryBytes >= 0)
        {
            ASSERT_NE (session["blob"].getBinaryData(), nullptr);
            EXPECT_EQ ((int) session["blob"].getBinaryData()->getSize(), c.binaryBytes);
        }
        else
        {
            EXPECT_EQ (session["base64:blob"].toString(), c.value);
            EXPECT_FALSE (session.hasProperty ("blob"));
        }

        const auto saved = stateOf (*target);
        const auto document = Chunk::parseBlock (saved.getData(), (int) saved.getSize());
        ASSERT_NE (document, nullptr) << "the saved chunk of " << saved.getSize() << " bytes does not read back";
        EXPECT_EQ (document->getChildByName ("SessionInfo")->getStringAttribute ("base64:blob"), c.value);
    }
}
