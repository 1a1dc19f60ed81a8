// Names can hold characters XML forbids: the toolkit decodes a file name in another encoding into
// controls (a Latin-1 "ä" before a letter becomes U+0004), and a file may be named with one. A state
// chunk or a sub-preset that carries such a name, as this build writes it and as older builds wrote
// it (the character as a reference such as &#4;), restores every parameter.
#include "PresetTestHelpers.h"

#include "frame/QXVFolderManager.h"
#include "processor/QXVPluginStateChunk.h"
#include "frame/QXVStoredXmlWriter.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "support/XmlConformance.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using namespace orbitone::test::presets;

namespace
{
// Builds a string one code point at a time, which lets the cases spell controls and noncharacters
// that no literal here could hold.
juce::String ofCharacters (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String text;
    for (auto c : characters)
        text += juce::String::charToString (c);
    return text;
}

// One stored-name case: the name to store, what it must read back as, and the character reference
// the toolkit's writer puts in its place.
struct Name
{
    const char* description;
    juce::String name;
    juce::String restored; // as it reads back
    const char* oldReference; // how older builds wrote the character
};

std::vector<Name> names()
{
    // In every case the one offending character comes back as U+FFFD, with the letters around it
    // unchanged.
    const auto replacement = ofCharacters ({ 0xFFFD });
    return {
        { "U+0001", "Bass" + ofCharacters ({ 0x01 }), "Bass" + replacement, "&#1;" },
        { "escape", ofCharacters ({ 0x1b }) + "Lead", replacement + "Lead", "&#27;" },
        { "line tabulation", "A" + ofCharacters ({ 0x0b }) + "Line", "A" + replacement + "Line", "&#11;" },
        { "form feed", "Pad" + ofCharacters ({ 0x0c }), "Pad" + replacement, "&#12;" },
        { "U+FFFE", "Keys" + ofCharacters ({ 0xFFFE }), "Keys" + replacement, "&#65534;" },
        { "U+FFFF", "Keys" + ofCharacters ({ 0xFFFF }), "Keys" + replacement, "&#65535;" },
        { "a Latin-1 file name", juce::String::fromUTF8 ("B\xe4sse"), "B" + replacement + "sse", "&#4;" },
    };
}

// Every parameter away from its default, each to a value of its own.
void setEveryParameter (OrbitoneAudioProcessor& processor)
{
    auto parameters = processor.getParameters();
    // 0.03 + 0.05 * i gives 0.03, 0.08, and so on up to 0.93 for the nineteenth parameter. So
    // every value stays inside the normalised range, and no two are equal.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (0.03f + 0.05f * (float) i);
}

std::vector<float> parameterValues (OrbitoneAudioProcessor& processor)
{
    // Normalised values in the processor's parameter order, so two vectors compare parameter by
    // parameter.
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock blockAsOlderBuildsWroteIt (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    // JUCE's own binary XML form, which writes attribute text as it stands instead of through
    // QXVStoredXmlWriter.
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

class StoredNames : public ::testing::Test
{
protected:
    // Clearing the sub-preset root on both sides keeps files written by one test out of the next
    // test's loads.
    void SetUp() override { QXVFolderManager::getSubPresetsRootFolder().deleteRecursively(); }
    void TearDown() override { QXVFolderManager::getSubPresetsRootFolder().deleteRecursively(); }
};
} // namespace

TEST_F (StoredNames, StateChunksCarryingThemRestoreEveryParameter)
{
    const auto fresh = makeProcessor();
    const auto defaults = parameterValues (*fresh);

    for (const auto& c : names())
    {
        SCOPED_TRACE (c.description);
        auto source = makeProcessor();
        setEveryParameter (*source);
        const auto saved = parameterValues (*source);
        // Nineteen parameters, each moved off its default, so a restore that fell back to defaults
        // would show in every entry.
        ASSERT_EQ (saved.size(), 19u);
        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_NE (saved[i], defaults[i]) << "parameter " << i;

        auto& record = *source->getPresetManagerInterface()->getCurrentPresetInfo();
        // The preset file, preset name, pack name and the node's sub-preset name all carry the
        // case's name, so every stored name goes through both writers.
        record.file = QXVFolderManager::getSubPresetsRootFolder().getChildFile (c.name + ".xml");
        record.name = c.name;
        record.packName = c.name;
        effectStateOf (*source).setProperty (QXVSubPresetActions::SUB_PRESET_NAME, c.name, nullptr);

        const auto written = stateOf (*source);
        // Scans the chunk's text, cut out the same way as the older block's below, for characters
        // an XML reader would reject.
        EXPECT_EQ (forbiddenCharactersIn (juce::String::fromUTF8 (static_cast<const char*> (written.getData()) + 8, (int) written.getSize() - 9)),
                   juce::StringArray())
            << "older builds read it too";

        // The same document as older builds wrote it: the toolkit's writer, names as they are.
        auto older = QXVPluginStateChunk::parseBlock (written.getData(), (int) written.getSize());
        ASSERT_NE (older, nullptr);
        // The parsed document is edited in place. Putting the raw name back into both attributes
        // makes JUCE's writer emit it as it stands.
        older->getChildByName ("session_preset_meta")->setAttribute ("preset_file_name", c.name);
        older->getChildByName ("App_State")->getChildByName ("Node_Properties")->getFirstChildElement()->setAttribute ("SubPresetName", c.name);
        const auto olderBlock = blockAsOlderBuildsWroteIt (*older);
        // copyXmlToBinary puts a four-byte magic number and a four-byte length before the UTF-8
        // text and a zero byte after it, hence the offsets of 8 and 9.
        const auto olderText = juce::String::fromUTF8 (static_cast<const char*> (olderBlock.getData()) + 8, (int) olderBlock.getSize() - 9);
        // Proves the older form really holds the character reference, so the second restore tests
        // that form and not a repeat of the first.
        ASSERT_TRUE (olderText.contains (c.oldReference)) << olderText;

        for (const auto* block : { &written, &olderBlock })
        {
            SCOPED_TRACE (block == &written ? "as this build writes it" : "as older builds wrote it");
            auto target = makeProcessor();
            // A fresh processor for each block, so nothing from the other restore can reach the
            // comparison.
            target->setStateInformation (block->getData(), (int) block->getSize());
            EXPECT_EQ (parameterValues (*target), saved);
            // The name reads back with the replacement character, not the stored control.
            EXPECT_EQ (target->getPresetManagerInterface()->getCurrentPresetInfo()->name, c.restored);
            EXPECT_EQ (effectStateOf (*target)[QXVSubPresetActions::SUB_PRESET_NAME].toString(), c.restored);
        }
    }
}

TEST_F (StoredNames, SubPresetsSavedUnderThemLoadEveryParameter)
{
    const auto fresh = makeProcessor();
    const auto defaults = parameterValues (*fresh);
    const auto folder = QXVFolderManager::getUserSubPresetsFolder ("Orbitone");

    for (const auto& c : names())
    {
        SCOPED_TRACE (c.description);
        auto source = makeProcessor();
        setEveryParameter (*source);
        // Built from the source's running effect node under the case's name, then given its file
        // meta before writing.
        auto tree = subPresetActionsOf (*source).getStandardSubPreset (EFFECT_NODE, c.name);
        QXVSubPresetActions::stampFileMeta (tree);

        const auto written = folder.getChildFile ("written.xml");
        const auto older = folder.getChildFile ("older.xml");
        ASSERT_TRUE (written.replaceWithText (QXVStoredXmlWriter::toText (tree)));
        // toXmlString is the toolkit's writer, so this file holds the name the way older builds
        // stored it.
        ASSERT_TRUE (older.replaceWithText (tree.toXmlString()));
        ASSERT_TRUE (older.loadFileAsString().contains (c.oldReference));
        EXPECT_EQ (forbiddenCharactersIn (written.loadFileAsString()), juce::StringArray()) << "older builds read it too";

        for (auto file : { written, older })
        {
            SCOPED_TRACE (file.getFileName());
            auto target = makeProcessor();
            auto& actions = subPresetActionsOf (*target);
            // Each file goes into its own fresh processor, through the effect node's standard load
            // function.
            actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), "Orbitone", false);
            // The target must match the source exactly and also differ from a fresh processor, so
            // a load that silently did nothing fails.
            EXPECT_EQ (parameterValues (*target), parameterValues (*source));
            EXPECT_NE (parameterValues (*target), defaults);
            EXPECT_EQ (effectStateOf (*target)[QXVSubPresetActions::SUB_PRESET_NAME].toString(), c.restored);
        }
    }
}
