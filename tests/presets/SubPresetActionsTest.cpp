/*
 * Exercises the sub-preset actions end to end against files on disk. It covers how files under a
 * type's folder are found and ordered, what a saved sub-preset holds, and what a load applies,
 * keeps and announces. It also checks how unreadable or hostile files are turned away, how menu
 * items are labelled, and that a sub-preset reproduces a sound sample for sample. The fixture
 * wipes the sub-preset root before and after each test. Its helpers save a node through
 * getStandardSubPreset and load through the node's standard load function, so each test drives the
 * path from tree to file and back.
 */
#include "PresetTestHelpers.h"
#include "frame/DiskTestHelpers.h"
#include "support/HostileFiles.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "parameters/QXVParameter.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <gtest/gtest.h>
#include <random>

using namespace orbitone::test::presets;

namespace
{
// Sub-preset type under which every file and load here is filed; a load's finish message carries
// it as its payload.
const juce::String TYPE { "Orbitone" };

class SubPresets : public ::testing::Test
{
protected:
    void SetUp() override { QXVFolderManager::getSubPresetsRootFolder().deleteRecursively(); }
    void TearDown() override { QXVFolderManager::getSubPresetsRootFolder().deleteRecursively(); }

    // The content is only a root element; the tests that use these files look at paths alone.
    static juce::File typeFile (const juce::String& relativePath)
    {
        auto file = QXVFolderManager::getSubPresetsFolder (TYPE).getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<QXVOrbitoneNode/>");
        return file;
    }

    // Saves the running sound of the source's effect node as the saver does, under the given name.
    static juce::File save (OrbitoneAudioProcessor& source, const juce::String& name, const juce::String& fileName)
    {
        // The tree comes from the node's running state; Meta is then stamped with product and
        // version, as a saved file carries them.
        auto tree = subPresetActionsOf (source).getStandardSubPreset (EFFECT_NODE, name);
        tree.getChildWithName ("Meta").setProperty ("PRODUCT_ID", "orbitone", nullptr);
        tree.getChildWithName ("Meta").setProperty ("VERSION", "1.2.0", nullptr);
        // Saves land in TYPE's user folder. The file name is chosen apart from the sub-preset
        // name, so tests can tell which of the two a load uses.
        return writeTree (QXVFolderManager::getUserSubPresetsFolder (TYPE).getChildFile (fileName), tree);
    }

    static void load (OrbitoneAudioProcessor& target, juce::File file, bool fade = true)
    {
        auto& actions = subPresetActionsOf (target);
        // A fade is on unless a test turns it off.
        actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), TYPE, fade);
    }

    static juce::StringArray relativePaths (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        // Paths are relative to TYPE's sub-presets folder, so expectations read as folder/file.
        for (const auto& file : files)
            paths.add (file.getRelativePathFrom (QXVFolderManager::getSubPresetsFolder (TYPE)));
        return paths;
    }

    static std::vector<float> parameterValues (OrbitoneAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }
};
} // namespace

TEST_F (SubPresets, FilesAreListedFolderByFolderInNaturalOrder)
{
    auto processor = makeProcessor();
    auto& actions = subPresetActionsOf (*processor);
    typeFile ("loose.xml");
    EXPECT_TRUE (actions._getMasterFileList (TYPE).isEmpty()) << "files in the type's folder itself are never listed";

    for (auto* path : { "b/2.xml", "b/10.xml", "a/x.xml", "y.xml", "a/Upper.XML", "a/notes.txt", "b/deeper/1.xml", "a10/z.xml", "a9/z.xml" })
        typeFile (path);

    // Folders a, a9, a10 and b come in natural order, with 9 before 10. Each folder's files come
    // before its subfolders, and 2.xml before 10.xml. Upper.XML is kept despite its upper-case
    // extension, while notes.txt is dropped.
    EXPECT_EQ (relativePaths (actions._getMasterFileList (TYPE)),
               juce::StringArray ({ "a/Upper.XML", "a/x.xml", "a9/z.xml", "a10/z.xml", "b/2.xml", "b/10.xml", "b/deeper/1.xml" }));
}

TEST_F (SubPresets, ASavedSubPresetHoldsTheNodesSoundWithoutItsBypass)
{
    auto processor = makeProcessor();
    changeSound (*processor, 0.35f);
    // Bypass is set on the live node, so the test can show that the saved file leaves it out.
    effectStateOf (*processor).setProperty ("Bypassed", true, nullptr);

    const auto file = save (*processor, "Warm Bass", "Warm Bass.xml");
    EXPECT_EQ (effectStateOf (*processor)["SubPresetName"].toString(), "Warm Bass") << "the node's current sub-preset takes the name";

    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "QXVOrbitoneNode");
    juce::StringArray children;
    for (auto* child : document->getChildIterator())
        children.add (child->getTagName());
    // Exactly three children, in this order, and nothing else.
    EXPECT_EQ (children, juce::StringArray ({ "Meta", "Node_Properties", "Parameters" }));

    const auto* properties = document->getChildByName ("Node_Properties");
    EXPECT_FALSE (properties->hasAttribute ("Bypassed"));
    EXPECT_EQ (properties->getStringAttribute ("SubPresetName"), "Warm Bass");
    EXPECT_EQ (properties->getIntAttribute ("FMSource"), 2);

    const auto* parameters = document->getChildByName ("Parameters");
    // All nineteen parameters are stored, starting with InputGain.
    EXPECT_EQ (parameters->getNumChildElements(), 19);
    EXPECT_EQ (parameters->getFirstChildElement()->getTagName(), "InputGain");
}

TEST_F (SubPresets, LoadingAppliesTheSoundKeepsBypassAndLocksAndAnnouncesTheType)
{
    auto source = makeProcessor();
    changeSound (*source, 0.35f);
    effectStateOf (*source).setProperty ("SoftSyncActive", true, nullptr);
    // Saved under a name unlike its file name, so the restored name shows which of the two the
    // load read.
    const auto file = save (*source, "Warm Bass", "renamed later.xml");

    auto target = makeProcessor();
    // The target's bypass and its locked SoftSyncActive must survive the load, even though the
    // file carries SoftSyncActive on.
    effectStateOf (*target).setProperty ("Bypassed", true, nullptr);
    target->getSessionInfo()->setPropertyLocked (EFFECT_NODE, "SoftSyncActive", true);
    // Recording starts before the load, so its finish message is caught.
    MessageRecorder messages (*target, { "SUB_PRESET_LOAD_FINISHED" });

    load (*target, file);

    EXPECT_EQ (parameterValues (*target), parameterValues (*source));
    EXPECT_EQ (effectStateOf (*target)["SubPresetName"].toString(), "Warm Bass") << "the name it was saved under, not the file's";
    EXPECT_EQ ((int) effectStateOf (*target)["FMSource"], 2);
    EXPECT_TRUE ((bool) effectStateOf (*target)["Bypassed"]);
    EXPECT_FALSE ((bool) effectStateOf (*target)["SoftSyncActive"]) << "locked in this session";
    EXPECT_EQ (messages.identifiers, juce::StringArray ({ "SUB_PRESET_LOAD_FINISHED" }));
    EXPECT_EQ (messages.payloads[0].toString(), TYPE);
    EXPECT_TRUE (analyticsOf (*target).hasOpenSessionFunnel()) << "a sub-preset load is session activity";
    EXPECT_EQ (presetLoadsCounted (*target), 0) << "but no preset load";
}

TEST_F (SubPresets, FilesThatCannotBeAppliedChangeNothing)
{
    auto source = makeProcessor();
    changeSound (*source, 0.35f);
    const auto good = save (*source, "Good", "Good.xml");
    // A tree parsed back from the good file, the starting point for the damaged variant.
    auto tree = juce::ValueTree::fromXml (*juce::parseXML (good));

    auto withoutProperties = tree.createCopy();
    withoutProperties.removeChild (withoutProperties.getChildWithName ("Node_Properties"), nullptr);
    // Valid XML with Node_Properties taken out.
    const auto noProperties = writeTree (good.getSiblingFile ("NoProperties.xml"), withoutProperties);
    const auto broken = good.getSiblingFile ("Broken.xml");
    // Cut off mid-tag, so it cannot parse.
    broken.replaceWithText ("<QXVOrbitoneNode><Node_Properties");
    // A million quotes in single-quoted values: the reader takes them, but written back each quote
    // becomes "&quot;", past what any state saved after the load could be read from.
    juce::String quotes;
    // Twenty attributes of 50,000 quotes each make 1,000,000 quotes. At six characters per &quot;
    // they write back as 6,000,000 characters.
    for (int i = 0; i < 20; ++i)
        quotes << " Swollen" << i << "='" << juce::String::repeatedString ("\"", 50000) << "'";
    const auto swollen = good.getSiblingFile ("Swollen.xml");
    swollen.replaceWithText (good.loadFileAsString().replace ("<Node_Properties", "<Node_Properties" + quotes));
    const auto bomb = good.getSiblingFile ("Bomb.xml");
    // A document type declaration that defines an entity, which the body then uses.
    bomb.replaceWithText ("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><QXVOrbitoneNode>&a;</QXVOrbitoneNode>");

    struct Case
    {
        std::string name;
        juce::File file;
        bool told; // an "Error loading preset" card, for a file that is there but no sub-preset
    };
    std::vector<Case> cases {
        { "missing file", good.getSiblingFile ("Missing.xml"), false },
        { "no path", juce::File(), false },
        { "not XML", broken, true },
        { "document type declaration", bomb, true },
        { "no node properties", noProperties, true },
        { "more than a state saved after it takes back", swollen, true },
    };
    // Every hostile kind but DirectoryLinks becomes a case. Each uses the first file
    // makeHostileFile returns and expects the error card.
    for (auto kind : orbitone::test::allHostileKinds())
    {
        const auto file = good.getSiblingFile ("Hostile " + juce::String ((int) kind) + ".xml");
        if (kind != orbitone::test::HostileKind::DirectoryLinks)
            cases.push_back ({ orbitone::test::nameOf (kind), orbitone::test::makeHostileFile (kind, file)[0], true });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = makeProcessor();
        // Bypass on, and MidSideActive locked and on: values a load would disturb if it applied
        // anything, so the state comparison catches a partial apply.
        effectStateOf (*target).setProperty ("Bypassed", true, nullptr);
        target->getSessionInfo()->setPropertyLocked (EFFECT_NODE, "MidSideActive", true);
        effectStateOf (*target).setProperty ("MidSideActive", true, nullptr);
        // The usage session is already open, so a load's activity leaves the session record alone.
        analyticsOf (*target)._getSessionFunnel();
        // Snapshot of the whole state, compared after the load, so any change at all fails the
        // case.
        const auto before = stateOf (*target);
        MessageRecorder messages (*target, { "SUB_PRESET_LOAD_FINISHED" });

        load (*target, c.file);

        EXPECT_EQ (stateOf (*target), before);
        EXPECT_TRUE (messages.identifiers.isEmpty()) << "nothing was loaded, so no load is announced";
        auto* issues = target->getActionableIssueManager();
        if (c.told)
        {
            // The card is waited for, up to a bound of 20000, instead of read at once; its
            // sub-message must name the file.
            ASSERT_TRUE (orbitone::test::waitUntil ([issues] { return issues->getNumIssues() > 0; }, 20000));
            EXPECT_EQ (issues->getActiveIssue()->getMessageToUser(), "Error loading preset");
            EXPECT_TRUE (issues->getActiveIssue()->getSubMessageToUser().contains (c.file.getFileName()));
        }
        else
        {
            // The missing file and the empty path raise no card.
            EXPECT_EQ (issues->getNumIssues(), 0);
        }
    }
}

TEST_F (SubPresets, TheListingSkipsWhatIsNoPlainFileAndWalksNoFolderLink)
{
    using namespace orbitone::test;
    auto processor = makeProcessor();
    auto& actions = subPresetActionsOf (*processor);

    // Hostile files go into a Factory subfolder, since files directly in the type folder are never
    // listed.
    const auto folder = QXVFolderManager::getSubPresetsFolder (TYPE).getChildFile ("Factory");
    juce::StringArray expected;
    for (auto kind : allHostileKinds())
    {
        const auto file = folder.getChildFile ("Hostile " + juce::String ((int) kind) + ".xml");
        makeHostileFile (kind, file);
        // Fifo and LinkToZero are left out of the expected list; every other kind must appear
        // under Factory.
        if (kind != HostileKind::Fifo && kind != HostileKind::LinkToZero)
            expected.add ("Factory/" + file.getFileName());
    }

    // Run where a walk that never ends cannot take the test program with it.
    const auto status = disk::runInChildProcess ([&] {
        ::alarm (20);
        // The alarm(20) above ends the child with the default SIGALRM after 20 seconds, so a hang
        // shows as an abnormal exit instead of stalling the run. The child exits with 0 only if
        // the listing matches.
        return relativePaths (actions._getMasterFileList (TYPE)) == expected ? 0 : 1;
    });
    ASSERT_TRUE (WIFEXITED (status)) << "the listing hung or crashed";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "expected " << expected.joinIntoString ("|");
}

TEST_F (SubPresets, ALoadKeepsTheRunningMappingsWhenTheFileNamesNone)
{
    auto source = makeProcessor();
    auto tree = subPresetActionsOf (*source).getStandardSubPreset (EFFECT_NODE, "Plain");
    auto properties = tree.getChildWithName ("Node_Properties");
    // The file keeps every node property except these four mappings.
    for (auto* id : { "ModRateCurrentMapping", "ModShapeCurrentMapping", "FrequencyCurrentMapping", "DelayTimeCurrentMapping" })
        properties.removeProperty (id, nullptr);
    const auto file = writeTree (QXVFolderManager::getUserSubPresetsFolder (TYPE).getChildFile ("Plain.xml"), tree);

    auto target = makeProcessor();
    auto& state = effectStateOf (*target);
    const juce::Identifier mapping ("FrequencyCurrentMapping");
    // The mapping exists on a fresh node, so a value still there after the load is one the load
    // left alone, not one it never had.
    ASSERT_TRUE (state.hasProperty (mapping));
    state.setProperty (mapping, 1, nullptr);

    load (*target, file, false);
    EXPECT_EQ ((int) state[mapping], 1);
    EXPECT_EQ (state["SubPresetName"].toString(), "Plain");
}

TEST_F (SubPresets, MenuItemsAreCapitalisedAndTickedForTheCurrentName)
{
    auto processor = makeProcessor();
    auto& actions = subPresetActionsOf (*processor);
    const juce::File file ("/presets/warm_bass.xml");

    // Ticked because the current name matches the file's stem apart from case. Only the text's
    // upper-case form is checked, so its exact capitalisation is left open.
    const auto ticked = actions.constructItemForPopupMenu (7, file, "WARM_BASS");
    EXPECT_EQ (ticked.itemID, 7);
    EXPECT_TRUE (ticked.isTicked);
    EXPECT_EQ (ticked.text.toUpperCase(), "WARM_BASS");
    // Spaces at the ends are trimmed and each word is capitalised, but the double space inside
    // stays.
    EXPECT_EQ (actions.constructItemForPopupMenu (1, juce::File ("/presets/ dark  pad .xml"), {}).text, "Dark  Pad");
    // An empty current name, or a different one, ticks nothing.
    EXPECT_FALSE (actions.constructItemForPopupMenu (7, file, {}).isTicked);
    EXPECT_FALSE (actions.constructItemForPopupMenu (7, file, "Cold").isTicked);
}

TEST_F (SubPresets, ASubPresetFromOneInstanceMakesAnotherRenderTheSameAudio)
{
    constexpr double rate = 48000.0;
    // At 48 kHz, 200 blocks of 480 samples make two seconds. The first 50 blocks, half a second,
    // are processed but not compared, so both instances settle from their start state.
    constexpr int blockSize = 480, blocks = 200, preRoll = 50;

    auto source = makeProcessor();
    changeSound (*source, 0.6f);
    effectStateOf (*source).setProperty ("ShiftMode", 2, nullptr);
    // Oversampling and block size belong to the processor, not to the node's sound: both run the defaults.
    source->getProcessorSettings()->applySettingsSection (juce::ValueTree());
    const auto file = save (*source, "Shared", "Shared.xml");

    auto target = makeProcessor();
    // The target only receives the sub-preset, so any match must come from the file.
    load (*target, file, false);

    juce::AudioBuffer<float> first (4, blockSize), second (4, blockSize);
    for (auto* processor : { source.get(), target.get() })
    {
        // Four inputs and two outputs; the buffers hold four channels, but only the first two are
        // compared.
        processor->setPlayConfigDetails (4, 2, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    // A fixed seed, and the second buffer copies the first, so both instances get identical input
    // every block.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::MidiBuffer midi;
    double largestDifference = 0.0, level = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        for (int channel = 0; channel < 4; ++channel)
            for (int i = 0; i < blockSize; ++i)
                first.setSample (channel, i, noise (random));
        second.makeCopyOf (first);

        source->processBlock (first, midi);
        target->processBlock (second, midi);

        if (block < preRoll)
            continue;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                largestDifference = std::max (largestDifference, (double) std::abs (first.getSample (channel, i) - second.getSample (channel, i)));
                level = std::max (level, (double) std::abs (first.getSample (channel, i)));
            }
    }

    EXPECT_GT (level, 1.0e-3) << "the comparison must be of sound, not of silence";
    // Exact equality: a difference in any one sample fails the test.
    EXPECT_EQ (largestDifference, 0.0);
}
