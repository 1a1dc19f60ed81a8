// The state chunk through the plug-in's VST2 entry: the host saves and restores it from its own thread,
// and the wrapper's message thread applies the restore.

#include "support/ChunkExpectations.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include "processor/QXVPluginStateChunk.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using orbitone::test::HostRun;

// Builds a path for a chunk file under the directory getTemporaryHome returns; the same name
// always gives the same path, so a later run with that name overwrites the earlier file.
std::string temporaryFile (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// A missing or unreadable file leaves the block empty, which documentOf then turns into nullptr,
// so the ASSERT_NE checks below also catch a save that wrote nothing.
juce::MemoryBlock readBlock (const std::string& path)
{
    juce::MemoryBlock block;
    juce::File (path).loadFileAsData (block);
    return block;
}

// getXmlFromBinary reads only the layout copyXmlToBinary writes (magic, length, text) and returns
// nullptr for anything else, such as a wrong magic or a block that is too short.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}


// Wraps the document in the same magic-and-length header a saved state has, so the host reads the
// file as a chunk; a failed ASSERT_TRUE here ends only this helper, not the calling test.
void writeDocument (const juce::XmlElement& document, const std::string& path)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    ASSERT_TRUE (juce::File (path).replaceWithData (block.getData(), block.getSize()));
}

// Restores the file and saves the state again once the restore has had time to be applied.
HostRun loadAndSave (const std::string& in, const std::string& out)
{
    // Each call writes its save to out, replacing what an earlier run left there.
    return orbitone::test::runHostOnPlugin ("chunk-load", { "--state-in", in, "--settle-ms", "300", "--state-out", out });
}
} // namespace

TEST (StateChunkHost, ASavedStateComesBackByteForByteInAnotherInstance)
{
    const auto saved = temporaryFile ("saved.chunk"), reloaded = temporaryFile ("reloaded.chunk");

    // Parameters 0 and 8 get values unlike their defaults, so the reload below can show that the
    // restore was applied.
    const HostRun save = orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "0=0.25", "--set", "8=0.625", "--state-out", saved });
    ASSERT_EQ (save.exitCode, 0) << save.describe();

    const auto block = readBlock (saved);
    // The layout is a 4-byte magic, a 4-byte text length, the text and one terminating NUL, so a
    // block of nine bytes or fewer cannot hold any text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (block.getData()), 0x21324356u);
    // The length field counts only the text: a 1009-byte block gives 1009 - 8 header bytes - 1 NUL
    // = 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4)), (juce::uint32) block.getSize() - 9);
    const auto document = documentOf (block);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Orbitone");

    const HostRun load = loadAndSave (saved, reloaded);
    ASSERT_EQ (load.exitCode, 0) << load.describe();
    EXPECT_NEAR (load.getDouble ("param.0.value"), 0.25, 1e-6) << "the restore was applied";
    EXPECT_NEAR (load.getDouble ("param.8.value"), 0.625, 1e-6);
    // The first reload is only compared through expectSameState; byte equality is required only
    // from the second round, below.
    orbitone::test::expectSameState (block, readBlock (reloaded));

    // From then on the state is a fixed point: byte for byte.
    const auto again = temporaryFile ("again.chunk");
    const HostRun second = loadAndSave (reloaded, again);
    ASSERT_EQ (second.exitCode, 0) << second.describe();
    // Both reloads must report the same state_out.hash as well as the same bytes.
    EXPECT_EQ (second.get ("state_out.hash"), load.get ("state_out.hash"));
    EXPECT_EQ (readBlock (again), readBlock (reloaded));
}

TEST (StateChunkHost, SessionLocksAndProcessorSettingsTravelWithTheState)
{
    const auto saved = temporaryFile ("plain.chunk"), edited = temporaryFile ("edited.chunk"), reloaded = temporaryFile ("edited-out.chunk");
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", { "--state-out", saved }).exitCode, 0);

    auto document = documentOf (readBlock (saved));
    ASSERT_NE (document, nullptr);
    auto* session = document->getChildByName ("SessionInfo");
    // Session attributes, a parameter lock, a locked-properties child, processor settings and the
    // preset name are changed together; the comparison at the end requires each of them to survive
    // the restore and the save after it.
    session->setAttribute ("GLOBAL_BPM_SCALAR", "2.0");
    session->setAttribute ("PARAM_LOCK_QXVOrbitoneNode_Main_DryWet", "1");
    session->createNewChildElement ("LOCKED_PROPS_3")->setAttribute ("Bypassed", "1");
    auto* settings = document->getChildByName ("App_State")->getChildByName ("Global_Properties");
    settings->setAttribute ("OversamplingFactor", 1);
    settings->setAttribute ("InternalBlockSize", 3);
    document->getChildByName ("session_preset_meta")->setAttribute ("preset_file_name", "Slow Drift");
    writeDocument (*document, edited);

    const HostRun load = loadAndSave (edited, reloaded);
    ASSERT_EQ (load.exitCode, 0) << load.describe();
    orbitone::test::expectSameState (readBlock (edited), readBlock (reloaded));
}

TEST (StateChunkHost, RefusedChunksLeaveTheInstanceAsItWas)
{
    const auto saved = temporaryFile ("base.chunk");
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "0=0.5", "--state-out", saved }).exitCode, 0);

    auto newer = documentOf (readBlock (saved));
    ASSERT_NE (newer, nullptr);
    // A higher VERSION marks the chunk as newer; the Depth lock lets the check below see whether
    // any part of it was taken.
    newer->getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0");
    newer->getChildByName ("SessionInfo")->setAttribute ("PARAM_LOCK_QXVOrbitoneNode_Main_Depth", "1");
    const auto newerPath = temporaryFile ("newer.chunk");
    writeDocument (*newer, newerPath);

    auto wrongMagic = readBlock (saved);
    // Changing only the first byte breaks the magic while the length and text stay valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    const auto wrongMagicPath = temporaryFile ("magic.chunk");
    ASSERT_TRUE (juce::File (wrongMagicPath).replaceWithData (wrongMagic.getData(), wrongMagic.getSize()));

    const HostRun fresh = orbitone::test::runHostOnPlugin ("param");
    ASSERT_EQ (fresh.exitCode, 0) << fresh.describe();
    const auto defaultValue = fresh.getDouble ("param.0.value");
    // Without this check, a refused chunk and an applied one would both read 0.5, and the test
    // could not tell them apart.
    ASSERT_GT (std::abs (defaultValue - 0.5), 1e-3) << "the saved value must differ from the default";

    for (const auto& path : { newerPath, wrongMagicPath })
    {
        SCOPED_TRACE (path);
        const auto out = path + ".out";
        const HostRun load = loadAndSave (path, out);
        ASSERT_EQ (load.exitCode, 0) << load.describe();
        EXPECT_NEAR (load.getDouble ("param.0.value"), defaultValue, 1e-6) << "nothing of the refused chunk was applied";

        const auto after = documentOf (readBlock (out));
        ASSERT_NE (after, nullptr);
        EXPECT_FALSE (after->getChildByName ("SessionInfo")->hasAttribute ("PARAM_LOCK_QXVOrbitoneNode_Main_Depth"));
        // A refused chunk also leaves its SESSION_ID unused: the state saved afterwards keeps the
        // instance's own.
        EXPECT_NE (after->getChildByName ("SessionInfo")->getStringAttribute ("SESSION_ID"),
                   newer->getChildByName ("SessionInfo")->getStringAttribute ("SESSION_ID"));
    }
}

// What a restore keeps, the plug-in writes again in every state saved after it, and a quote read from
// a single-quoted value is written back six bytes long. A chunk whose session holds as many as would
// still read back is restored, and comes back from the state saved after it; one that would not is
// refused on the host's thread before anything changes, and the state saved after it still reads.
TEST (StateChunkHost, ARestoreIsRefusedWhenWhatItKeepsWouldNotBeWrittenBackReadably)
{
    const auto plain = temporaryFile ("plain-for-quotes.chunk");
    ASSERT_EQ (orbitone::test::runHostOnPlugin ("chunk-save", { "--set", "0=0.25", "--state-out", plain }).exitCode, 0);
    // A single line of text lets the quote attributes be spliced straight after the SessionInfo
    // tag name.
    const auto plainText = documentOf (readBlock (plain))->toString (juce::XmlElement::TextFormat().singleLine());

    const struct
    {
        int quotes;
        bool restored;
    } cases[] = { { 600000, true }, { 700000, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quotes);
        juce::String quoted;
        // Quotes are split across attributes of at most 60000 each: 600000 gives q0 to q9, and
        // 700000 gives q0 to q11, with 40000 quotes in q11.
        for (int i = 0, left = c.quotes; left > 0; ++i, left -= 60000)
            quoted << " q" << i << "='" << juce::String::repeatedString ("\"", juce::jmin (left, 60000)) << "'";
        const auto text = plainText.replace ("<SessionInfo ", "<SessionInfo" + quoted + " ");
        juce::MemoryOutputStream block;
        // The header is written by hand in the layout copyXmlToBinary uses; writeInt stores
        // little-endian, and the length counts UTF-8 bytes without the trailing NUL.
        block.writeInt (0x21324356);
        block.writeInt ((int) text.getNumBytesAsUTF8());
        block << text;
        block.writeByte (0);
        const auto hostile = temporaryFile ("quotes.chunk");
        ASSERT_TRUE (juce::File (hostile).replaceWithData (block.getData(), block.getDataSize()));
        // Because JUCE's reader accepts the block, any refusal has to come from the plug-in itself
        // and not from a broken format.
        ASSERT_NE (documentOf (readBlock (hostile)), nullptr) << "the reader takes the chunk itself";

        const auto saved = hostile + ".out";
        const HostRun load = loadAndSave (hostile, saved);
        ASSERT_EQ (load.exitCode, 0) << load.describe();
        // Whether parameter 0 still reads 0.25 tells if the restore was applied, and that must
        // agree with the case's expectation.
        EXPECT_EQ (std::abs (load.getDouble ("param.0.value") - 0.25) < 1e-6, c.restored);
        const auto savedBlock = readBlock (saved);
        ASSERT_NE (QXVPluginStateChunk::parseBlock (savedBlock.getData(), (int) savedBlock.getSize()), nullptr)
            << "the state of " << savedBlock.getSize() << " bytes saved after the restore does not read back";

        // Reloading the saved state shows that, in the restored case, the quotes and the 0.25 came
        // back in the save taken after the restore.
        const HostRun reopened = loadAndSave (saved, saved + ".again");
        ASSERT_EQ (reopened.exitCode, 0) << reopened.describe();
        EXPECT_EQ (std::abs (reopened.getDouble ("param.0.value") - 0.25) < 1e-6, c.restored) << "the saved state was restored";
    }
}
