// Through the plug-in's VST2 entry: a state whose connections are missing or wrong still plays,
// and the state saved afterwards holds the product's six connections.
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using orbitone::test::runHostOnPlugin;

// Builds a path under the test's temporary home; the file need not exist yet, and every case
// reuses the same names, so each run overwrites the previous one.
std::string temporaryPath (const std::string& name)
{
    return orbitone::test::getTemporaryHome().getChildFile (name).getFullPathName().toStdString();
}

// Reads a saved state chunk back into XML; if the bytes hold no XML chunk the result is null,
// which each caller asserts against before use.
std::unique_ptr<juce::XmlElement> documentAt (const std::string& path)
{
    juce::MemoryBlock block;
    juce::File (path).loadFileAsData (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
} // namespace

TEST (ConnectionsHost, BrokenConnectionSectionsStillPlayAndSaveTheDefaults)
{
    // A fresh instance's state is saved once and then edited differently by each case.
    const auto plain = temporaryPath ("connections-plain.chunk");
    ASSERT_EQ (runHostOnPlugin ("chunk-save", { "--state-out", plain }).exitCode, 0);

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> edit;
    };
    // Two ways of breaking the Connections section: removing every connection, or pointing every
    // connection's DestinationNode at one fixed node name.
    const Case cases[] = {
        { "no connections", [] (juce::XmlElement& section) { section.deleteAllChildElements(); } },
        { "renamed nodes",
          [] (juce::XmlElement& section) {
              for (auto* child : section.getChildIterator())
                  child->setAttribute ("DestinationNode", "QXVOrbitoneNode_main");
          } },
    };
    for (const auto& c : cases)
    {
        // Each case reloads the unedited save, so one case's edit never carries into the next.
        auto document = documentAt (plain);
        ASSERT_NE (document, nullptr);
        // Relies on the fresh save holding App_State with a Connections child.
        c.edit (*document->getChildByName ("App_State")->getChildByName ("Connections"));
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*document, block);
        const auto edited = temporaryPath ("connections-edited.chunk");
        ASSERT_TRUE (juce::File (edited).replaceWithData (block.getData(), block.getSize()));

        const auto output = temporaryPath ("connections.wav"), resaved = temporaryPath ("connections-resaved.chunk");
        const auto run = runHostOnPlugin ("render", { "--state-in", edited, "--settle-ms", "300", "--in", "sine:440:-6", "--frames",
                                                      "24000", "--out", output, "--state-out", resaved });
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.describe();

        orbitone::test::WavAudio rendered;
        ASSERT_TRUE (orbitone::test::readWav (output, rendered)) << c.name;
        float peak = 0.0f;
        // Only the second half is measured, which skips the settle and any start-up fade; a -6
        // dBFS sine peaks near 0.501, hence 0.5 within 0.02.
        for (size_t i = rendered.numFrames() / 2; i < rendered.numFrames(); ++i)
            peak = std::max (peak, std::abs (rendered.channels[0][i]));
        EXPECT_NEAR (peak, 0.5f, 0.02f) << c.name << ": the sine passes";

        auto after = documentAt (resaved);
        ASSERT_NE (after, nullptr);
        // Whatever the input held, the resaved state must again list six connections.
        EXPECT_EQ (after->getChildByName ("App_State")->getChildByName ("Connections")->getNumChildElements(), 6) << c.name;
    }
}
