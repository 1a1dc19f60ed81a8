/*
 * Tests a processor's preset actions: the objects its preset manager hands out, how preset
 * sections are built from the running plugin, and how loading a preset file from disk applies,
 * refuses or tolerates it. Loads are watched through a recorder of the three load messages, the
 * current-preset record, the processor's saved state and the actionable issue manager. A refused
 * file must leave the saved state equal and raise exactly one notice. Each test gets a
 * preset-files folder in the temporary home, created in SetUp and removed in TearDown.
 */
#include "PresetTestHelpers.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"

#include "frame/QXVFolderManager.h"
#include "online/QXVIssueIcons.h"
#include "parameters/QXVParameter.h"
#include "frame/QXVCurrentPresetInfo.h"
#include "presets/QXVPresetManager.h"

#include <gtest/gtest.h>

using namespace orbitone::test::presets;

namespace
{
// The three messages a load posts, in this order.
const juce::StringArray LOAD_MESSAGES { "PRESET_LOAD_STARTED", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", "PRESET_LOAD_FINISHED" };

class PresetActions : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = orbitone::test::getTemporaryHome().getChildFile ("preset-files");
};

// The type names of a tree's children, in order.
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;
    for (const auto& child : tree)
        types.add (child.getType().toString());
    return types;
}
} // namespace

TEST_F (PresetActions, ManagerHandsOutItsOwnObjectsForItsWholeLife)
{
    auto processor = makeProcessor();
    auto* manager = processor->getPresetManagerInterface();
    // Pointers taken before and after setting the current preset data must all be equal, so the
    // manager keeps the same objects.
    const auto first = std::make_tuple (manager->getPresetActions(), manager->getPresetTags(), manager->getPresetFavorites(),
                                        manager->getSubPresetActions(), manager->getPresetPacks(), manager->getCurrentPresetInfo());
    presetActionsOf (*processor).setCurrentPresetData (presetTreeOf (*processor), false, {}, "x", "y", "z");
    EXPECT_EQ (first, std::make_tuple (manager->getPresetActions(), manager->getPresetTags(), manager->getPresetFavorites(),
                                       manager->getSubPresetActions(), manager->getPresetPacks(), manager->getCurrentPresetInfo()));
    EXPECT_NE (std::get<0> (first), nullptr);
    EXPECT_NE (std::get<4> (first), nullptr);
}

TEST_F (PresetActions, SectionsAreBuiltFromTheRunningPluginWithoutTouchingIt)
{
    auto processor = makeProcessor();
    changeSound (*processor, 0.3f);
    auto& actions = presetActionsOf (*processor);

    // Each section is built on request from the processor's current state.
    const auto nodes = actions._getPresetSection (PresetSection::NodeProperties);
    EXPECT_EQ (childTypes (nodes), juce::StringArray ({ "QXVOrbitoneNode_Main" }));
    EXPECT_EQ ((int) nodes.getChild (0)["ShiftMode"], 1);
    EXPECT_TRUE (nodes.getChild (0).hasProperty ("SubPresetName"));
    // The expected counts for this processor: 19 parameters, 6 connections and no processor-group
    // states.
    EXPECT_EQ (actions._getPresetSection (PresetSection::Parameters).getNumChildren(), 19);
    EXPECT_EQ (actions._getPresetSection (PresetSection::Connections).getNumChildren(), 6);
    EXPECT_EQ (actions._getPresetSection (PresetSection::ProcessorGroupStates).getNumChildren(), 0);
    EXPECT_TRUE (actions._getPresetSection (PresetSection::ProcessorGroupBankStates).hasType ("Processor_Group_Bank_States"));

    // The settings section is a copy: putting it into a preset tree leaves the live tree where it is.
    auto settings = actions._getPresetSection (PresetSection::GlobalProperties);
    EXPECT_EQ ((int) settings["OversamplingFactor"], 1);
    juce::ValueTree holder ("App_State");
    holder.appendChild (settings, nullptr);
    // The live settings tree still has no parent after its section was appended to another tree,
    // so the section returned is a separate copy.
    EXPECT_FALSE (processor->getProcessorSettings()->getValueTree().getParent().isValid());
    settings.setProperty ("OversamplingFactor", 2, nullptr);
    // Changing the copy leaves the live oversampling order at 1.
    EXPECT_EQ (processor->getProcessorSettings()->getOversamplingOrder(), 1);
}

TEST_F (PresetActions, AFileLoadAppliesEverySectionKeepsLocksAndAnnouncesItself)
{
    auto source = makeProcessor();
    changeSound (*source, 0.3f);
    // Parameter 18 gets 0.1 in the source and 0.9 in the target, where it is then locked.
    source->getParameters()[18]->setValueNotifyingHost (0.1f);
    effectStateOf (*source).setProperty ("SoftSyncActive", true, nullptr);
    const auto file = writeTree (folder.getChildFile ("Bright Ring.xml"), presetTreeOf (*source, "1.1.0", "abcd-1234"));

    auto target = makeProcessor();
    target->getParameters()[18]->setValueNotifyingHost (0.9f);
    auto* session = target->getSessionInfo();
    const auto lockedID = dynamic_cast<QXVParameter*> (target->getParameters()[18])->getParamInfo().parameterID;
    // Parameter 18 is locked through a session property named by the lock prefix plus its
    // parameter ID. SoftSyncActive is locked through the session's own call.
    session->getValueTree().setProperty (QXVSessionInfoDefines::PARAM_LOCK_PREFIX + lockedID, true, nullptr);
    session->setPropertyLocked (EFFECT_NODE, "SoftSyncActive", true);

    MessageRecorder messages (*target, LOAD_MESSAGES);
    juce::String versionDuringValidation;
    auto* record = target->getPresetManagerInterface()->getCurrentPresetInfo();
    // Captures the record's version while validations run. The file's 1.1.0 is visible at that
    // point, and 1.2.0 once the load is done.
    messages.onMessage = [&] (const QXVMessage* m) {
        if (m->identifier == "PERFORM_PRESET_LOAD_STATE_VALIDATIONS")
            versionDuringValidation = record->version;
    };

    presetActionsOf (*target).loadDiskBasedPresetFile (file, "Factory");

    EXPECT_EQ (messages.identifiers, LOAD_MESSAGES);
    // The validations and finished messages both carry false for a file load. The host restore
    // below carries true in the finished message.
    for (const auto& payload : { messages.payloads[1], messages.payloads[2] })
        EXPECT_TRUE (payload.isBool() && ! (bool) payload);
    EXPECT_EQ (versionDuringValidation, "1.1.0");
    EXPECT_EQ (record->version, "1.2.0");
    EXPECT_EQ (record->file, file);
    EXPECT_EQ (record->name, "Bright Ring");
    EXPECT_EQ (record->identifier, "abcd-1234");
    EXPECT_EQ (record->packName, "Factory");
    EXPECT_EQ (presetLoadsCounted (*target), 1);

    // Unlocked parameters take the source's values.
    for (int index : { 0, 2, 8, 13 })
        EXPECT_FLOAT_EQ (target->getParameters()[index]->getValue(), source->getParameters()[index]->getValue()) << index;
    EXPECT_FLOAT_EQ (target->getParameters()[18]->getValue(), 0.9f) << "a locked parameter keeps its value";
    EXPECT_EQ ((int) effectStateOf (*target)["FMSource"], 2);
    EXPECT_TRUE ((bool) effectStateOf (*target)["MidSideActive"]);
    EXPECT_FALSE ((bool) effectStateOf (*target)["SoftSyncActive"]) << "a locked property keeps its value";
    EXPECT_EQ (target->getProcessorSettings()->getOversamplingOrder(), 1);
    EXPECT_EQ (target->getProcessorSettings()->getInternalBlockSizeIndex(), 3);
    EXPECT_EQ (presetActionsOf (*target)._getPresetSection (PresetSection::Connections).toXmlString(),
               presetActionsOf (*source)._getPresetSection (PresetSection::Connections).toXmlString());

    // A host restore of the same sound ignores the locks and counts no preset load.
    messages.identifiers.clear();
    messages.payloads.clear();
    const auto saved = stateOf (*source);
    // Restores the source's full saved state, the way a host would.
    target->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (messages.identifiers, LOAD_MESSAGES);
    EXPECT_TRUE ((bool) messages.payloads[2]);
    // The locked property now takes the source's value, and the load count stays at 1.
    EXPECT_TRUE ((bool) effectStateOf (*target)["SoftSyncActive"]);
    EXPECT_EQ (presetLoadsCounted (*target), 1);
}

TEST_F (PresetActions, BadPresetFilesAreRefusedWithTheirNotificationAndChangeNothing)
{
    auto source = makeProcessor();
    changeSound (*source, 0.7f);
    auto sourcePreset = presetTreeOf (*source);

    // Copies the source preset, applies the edit and writes the result under the given name.
    const auto presetWith = [&] (const juce::String& name, std::function<void (juce::ValueTree&)> edit) {
        auto tree = sourcePreset.createCopy();
        edit (tree);
        return writeTree (folder.getChildFile (name), tree);
    };
    const auto textFile = [&] (const juce::String& name, const juce::String& text) {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    // 100 nested elements, deeper than any real preset.
    juce::String deep;
    for (int i = 0; i < 100; ++i)
        deep = "<a>" + deep + "</a>";

    struct Case
    {
        const char* name;
        juce::File file;
        const char* title;
        juce::String message;
        const char* prompt;
        juce::StringArray buttons;
        QXVIssues::IconData icon;
    };
    // An unreadable file shows its quoted name followed by this text.
    const juce::String unreadable = "\" is either corrupted or unknown file format.";
    const juce::StringArray yesNo { "Yes", "No" }, dismiss { "Dismiss" };
    const auto bell = QXVIssueIcons::getBellIcon(), urgent = QXVIssueIcons::getUrgentIcon();
    // Only the major version is named in the notice: 2.0.0 asks for v2 and 12.3.4 for v12. Files
    // that are missing, unnamed or a folder get the locate notice, and files that cannot be parsed
    // get the reveal prompt.
    const Case cases[] = {
        { "newer major version", presetWith ("Future.xml", [] (auto& t) { t.getChildWithName ("Meta").setProperty ("VERSION", "2.0.0", nullptr); }),
          "Update required", "This preset requires Orbitone v2 or later to load.", "Please update and try again.", dismiss, bell },
        { "much newer major version", presetWith ("Far.xml", [] (auto& t) { t.getChildWithName ("Meta").setProperty ("VERSION", "12.3.4", nullptr); }),
          "Update required", "This preset requires Orbitone v12 or later to load.", "Please update and try again.", dismiss, bell },
        { "missing file", folder.getChildFile ("Missing.xml"), "Unable to locate preset file", "\"Missing.xml\"",
          "Please check if preset exists and try again.", dismiss, urgent },
        { "no path", juce::File(), "Unable to locate preset file", "\"\"", "Please check if preset exists and try again.", dismiss, urgent },
        { "a folder", folder, "Unable to locate preset file", "\"preset-files\"", "Please check if preset exists and try again.", dismiss, urgent },
        { "not XML", textFile ("Notes.xml", "just some words"), "Error loading preset", "\"Notes.xml" + unreadable,
          "Would you like to reveal the file?", yesNo, urgent },
        { "empty file", textFile ("Empty.xml", ""), "Error loading preset", "\"Empty.xml" + unreadable, "Would you like to reveal the file?", yesNo, urgent },
        { "truncated", textFile ("Cut.xml", sourcePreset.toXmlString().substring (0, 200)), "Error loading preset", "\"Cut.xml" + unreadable,
          "Would you like to reveal the file?", yesNo, urgent },
        { "entity expansion", textFile ("Bomb.xml", "<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><Orbitone>&b;</Orbitone>"),
          "Error loading preset", "\"Bomb.xml" + unreadable, "Would you like to reveal the file?", yesNo, urgent },
        { "nesting beyond any preset", textFile ("Deep.xml", "<Orbitone>" + deep + "</Orbitone>"), "Error loading preset",
          "\"Deep.xml" + unreadable, "Would you like to reveal the file?", yesNo, urgent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = makeProcessor();
        changeSound (*target, 0.2f);
        const auto before = stateOf (*target);
        MessageRecorder messages (*target, LOAD_MESSAGES);

        presetActionsOf (*target).loadDiskBasedPresetFile (c.file, "User");
        auto* issues = target->getActionableIssueManager();
        // The notice may arrive asynchronously, so the test waits up to 20 s for it.
        EXPECT_TRUE (orbitone::test::waitUntil ([issues] { return issues->getNumIssues() > 0; }, 20000));

        // A refused file posts no load message, leaves the saved state equal and keeps the record
        // named Default.
        EXPECT_TRUE (messages.identifiers.isEmpty());
        EXPECT_EQ (stateOf (*target), before);
        EXPECT_EQ (target->getPresetManagerInterface()->getCurrentPresetInfo()->name, "Default");

        // Exactly one notice per refused file, and the test reads its texts, buttons and icon.
        ASSERT_EQ (issues->getNumIssues(), 1);
        const auto issue = issues->getActiveIssue();
        EXPECT_EQ (issue->getMessageToUser(), c.title);
        EXPECT_EQ (issue->getSubMessageToUser(), c.message);
        EXPECT_EQ (issue->getPromptToUser(), c.prompt);
        juce::StringArray buttons;
        for (const auto& button : issue->getButtonDescriptions())
            buttons.add (button.text);
        EXPECT_EQ (buttons, c.buttons);
        EXPECT_EQ (issue->getPanelIconData(), c.icon);
    }
}

TEST_F (PresetActions, RevealingAnUnreadablePresetHandsItsPathToTheDesktopAsItIs)
{
    // A shell would run what the folder's name holds (in the child's home, the test's own).
    const auto marker = orbitone::test::getTemporaryHome().getChildFile ("shell-ran");
    // The folder name holds command-substitution syntax that would create the marker file if it
    // were run through a shell.
    const auto pack = folder.getChildFile ("Pack $(cd; touch shell-ran) `cd; touch shell-ran`");
    ASSERT_TRUE (pack.createDirectory());
    const auto file = pack.getChildFile ("Broken.xml");
    ASSERT_TRUE (file.replaceWithText ("just some words"));

    // Records the desktop requests made while it lives.
    orbitone::test::DesktopActionsRecorder desktop;
    auto processor = makeProcessor();
    presetActionsOf (*processor).loadDiskBasedPresetFile (file, "User");
    auto* issues = processor->getActionableIssueManager();
    ASSERT_TRUE (orbitone::test::waitUntil ([issues] { return issues->getNumIssues() > 0; }, 20000));
    const auto buttons = issues->getActiveIssue()->getButtonDescriptions();
    ASSERT_EQ (buttons.size(), 2u);
    ASSERT_EQ (buttons[0].text, "Yes");
    // Runs the Yes button, which asks to reveal the file, then pumps messages so the request can
    // be made.
    buttons[0].run();
    orbitone::test::pumpMessages (300);

    using Desktop = orbitone::test::DesktopActionsRecorder;
    // Exactly one reveal request, carrying the full path unchanged. The marker's absence shows
    // that the folder name never ran as a command.
    EXPECT_EQ (desktop.getRequests(), (std::vector<Desktop::Request> { { Desktop::Action::Reveal, file.getFullPathName() } }));
    EXPECT_FALSE (marker.exists());
}

TEST_F (PresetActions, OddButReadablePresetFilesLoadAsTheFormatAllows)
{
    auto source = makeProcessor();
    changeSound (*source, 0.7f);
    const auto sourcePreset = presetTreeOf (*source);

    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> edit;
        std::function<void (OrbitoneAudioProcessor&)> check;
    };
    const auto settingsOf = [] (OrbitoneAudioProcessor& p) {
        return std::make_pair (p.getProcessorSettings()->getOversamplingOrder(), p.getProcessorSettings()->getInternalBlockSizeIndex());
    };
    const auto setSetting = [] (juce::ValueTree& t, const char* name, const juce::var& value) {
        t.getChildWithName ("App_State").getChildWithName ("Global_Properties").setProperty (name, value, nullptr);
    };
    const auto connectionsOf = [] (OrbitoneAudioProcessor& p) {
        return presetActionsOf (p)._getPresetSection (PresetSection::Connections).toXmlString();
    };
    // The connections of an untouched processor, which are expected whenever a file's connections
    // are unusable.
    const auto defaultConnections = connectionsOf (*makeProcessor());
    const auto soundLikeSource = [&] (OrbitoneAudioProcessor& p) {
        EXPECT_FLOAT_EQ (p.getParameters()[2]->getValue(), 0.7f);
        EXPECT_EQ ((int) effectStateOf (p)["FMSource"], 2);
    };

    // A wrong root name, a missing Meta, and versions written as 2.0, 2.0.0b or 1.9.9 all load
    // normally. Unlike 2.0.0 in the refusal test, none of them is treated as too new.
    const Case cases[] = {
        { "wrong root", [] (auto& t) {
              juce::ValueTree renamed ("SomethingElse");
              renamed.copyPropertiesAndChildrenFrom (t, nullptr);
              t = renamed;
          }, soundLikeSource },
        { "no meta", [] (auto& t) { t.removeChild (t.getChildWithName ("Meta"), nullptr); }, soundLikeSource },
        { "two-part newer version", [] (auto& t) { t.getChildWithName ("Meta").setProperty ("VERSION", "2.0", nullptr); }, soundLikeSource },
        { "newer version with a letter", [] (auto& t) { t.getChildWithName ("Meta").setProperty ("VERSION", "2.0.0b", nullptr); }, soundLikeSource },
        { "newer minor version", [] (auto& t) { t.getChildWithName ("Meta").setProperty ("VERSION", "1.9.9", nullptr); }, soundLikeSource },
        { "missing sections",
          [] (auto& t) { t.removeChild (t.getChildWithName ("App_State"), nullptr); },
          [&] (OrbitoneAudioProcessor& p) {
              // Without App_State, the settings come out as oversampling order 0 and block size
              // index 5, not the target's 4.
              EXPECT_EQ (settingsOf (p), std::make_pair (0, 5));
              EXPECT_EQ (connectionsOf (p), defaultConnections);
              EXPECT_EQ ((int) effectStateOf (p)["FMSource"], (int) effectStateOf (*makeProcessor())["FMSource"]) << "node defaults";
              // The target's bypass is kept.
              EXPECT_TRUE ((bool) effectStateOf (p)["Bypassed"]) << "the node keeps its bypass state";
          } },
        { "oversampling above the range", [&] (auto& t) { setSetting (t, "OversamplingFactor", 7); },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (settingsOf (p).first, 2); } },
        { "oversampling below the range", [&] (auto& t) { setSetting (t, "OversamplingFactor", -3); },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (settingsOf (p).first, 0); } },
        { "block size outside the table", [&] (auto& t) { setSetting (t, "InternalBlockSize", 99); },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (settingsOf (p).second, 4) << "the current size stays"; } },
        { "negative block size", [&] (auto& t) { setSetting (t, "InternalBlockSize", -1); },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (settingsOf (p).second, 4); } },
        { "foreign connections",
          [] (auto& t) {
              auto connections = t.getChildWithName ("App_State").getChildWithName ("Connections");
              connections.removeAllChildren (nullptr);
              juce::ValueTree loop ("Connection");
              loop.setProperty ("SourceNode", "QXVOrbitoneNode_Main", nullptr);
              loop.setProperty ("SourceChannel", "AudioOut0", nullptr);
              loop.setProperty ("DestinationNode", "AudioInputNode", nullptr);
              loop.setProperty ("DestinationChannel", "Banana", nullptr);
              connections.appendChild (loop, nullptr);
          },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (connectionsOf (p), defaultConnections); } },
        { "no connections", [] (auto& t) { t.getChildWithName ("App_State").getChildWithName ("Connections").removeAllChildren (nullptr); },
          [&] (OrbitoneAudioProcessor& p) { EXPECT_EQ (connectionsOf (p), defaultConnections); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tree = sourcePreset.createCopy();
        c.edit (tree);
        const auto file = writeTree (folder.getChildFile (juce::String (c.name) + ".xml"), tree);

        auto target = makeProcessor();
        // Starting the target with bypass on and block size index 4 lets each case tell kept
        // values from loaded ones.
        effectStateOf (*target).setProperty ("Bypassed", true, nullptr);
        juce::ValueTree settings ("Global_Properties");
        settings.setProperty ("InternalBlockSize", 4, nullptr);
        target->getProcessorSettings()->applySettingsSection (settings);
        MessageRecorder messages (*target, LOAD_MESSAGES);

        presetActionsOf (*target).loadDiskBasedPresetFile (file, "User");
        orbitone::test::pumpMessages (20);

        EXPECT_EQ (messages.identifiers, LOAD_MESSAGES);
        EXPECT_EQ (target->getActionableIssueManager()->getNumIssues(), 0);
        // The record's name is the file name without its extension, which here is the case name.
        EXPECT_EQ (target->getPresetManagerInterface()->getCurrentPresetInfo()->name, juce::String (c.name));
        c.check (*target);
    }
}

TEST_F (PresetActions, ATooNewStateChunkRaisesTheUpdateNoticeAndChangesNothing)
{
    auto processor = makeProcessor();
    changeSound (*processor, 0.4f);
    const auto before = stateOf (*processor);

    // Skips the 8-byte header of the state chunk and its final byte, leaving only the XML text
    // between them.
    auto document = juce::parseXML (juce::String::fromUTF8 ((const char*) before.getData() + 8, (int) before.getSize() - 9));
    ASSERT_NE (document, nullptr);
    // A major version newer than the processor's.
    document->getChildByName ("Meta")->setAttribute ("VERSION", "3.0.0");
    juce::MemoryBlock newer;
    // Wraps the edited XML back into a binary state chunk.
    juce::AudioProcessor::copyXmlToBinary (*document, newer);

    auto target = makeProcessor();
    changeSound (*target, 0.1f);
    const auto targetBefore = stateOf (*target);
    // A too-new chunk goes through the host path.
    target->setStateInformation (newer.getData(), (int) newer.getSize());

    // The state stays exactly as before the restore, and one update notice names v3.
    EXPECT_EQ (stateOf (*target), targetBefore);
    auto* issues = target->getActionableIssueManager();
    ASSERT_EQ (issues->getNumIssues(), 1);
    EXPECT_EQ (issues->getActiveIssue()->getMessageToUser(), "Update required");
    EXPECT_EQ (issues->getActiveIssue()->getSubMessageToUser(), "This preset requires Orbitone v3 or later to load.");
}
