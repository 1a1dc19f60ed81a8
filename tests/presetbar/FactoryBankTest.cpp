// The factory bank: its files are what the save button writes for their definitions, each one loads
// and saves back to the same bytes, a load of the plug-in puts what is missing in place and keeps what
// is there, and the preset bar steps, browses and draws through the whole bank.
//
// ORBITONE_WRITE_FACTORY_BANK=1 makes the first test write the bank into resources/subpresets.
#include "FactoryBankDefinitions.h"
#include "PresetBarFixture.h"
#include "support/UnprivilegedChild.h"
#include "support/TestPaths.h"

#include "graph/QXVOrbitoneNodeDefines.h"
#include "frame/QXVLogger.h"
#include "parameters/QXVParameter.h"
#include "presets/QXVFactorySubPresets.h"
#include "frame/QXVStringHelpers.h"
#include "ui/views/QXVTopBarRandomPresetButton.h"
#include "ui/views/QXVTopBarSaveButton.h"

#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace orbitone::test;
using namespace orbitone::test::presetbar;

namespace
{
// The checked-in bank lives in resources/subpresets beside the tests' source folder.
juce::File bankSourceFolder() { return juce::File (ORBITONE_TESTS_SOURCE_DIR).getSiblingFile ("resources").getChildFile ("subpresets"); }

// Returns the first host parameter whose node parameter name matches, or nullptr; saveDefinition
// asserts on nullptr so a misspelt key fails with its name.
QXVParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& nodeParameterName)
{
    for (auto* hostParameter : processor.getParameters())
        if (auto* parameter = dynamic_cast<QXVParameter*> (hostParameter))
            if (parameter->getParamInfo().nodeParameterName == nodeParameterName)
                return parameter;
    return nullptr;
}

// The sub-preset mode, node and group make the button save just the effect node's sub-preset in
// GROUP; saving and resaving both use this setup, so their bytes can be compared.
std::unique_ptr<QXVTopBarSaveButton> makeSaveButton (QXVProcessorInterface* processor)
{
    auto button = std::make_unique<QXVTopBarSaveButton> (processor);
    button->mSubPresetMode = true;
    button->mNodeID = EFFECT_NODE;
    button->mSubPresetGroupName = GROUP;
    return button;
}

// Sets a fresh instance up as the definition says and saves it with the save button into the file.
void saveDefinition (const FactoryPresetDefinition& definition, const juce::File& file)
{
    // A fresh instance, so every setting the definition does not name keeps its default.
    FadeSpyProcessor processor;
    auto& state = processor.getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE)->getNodeState();
    // Properties are set first: a mapping property such as FrequencyCurrentMapping decides how a
    // parameter's number is read, so the parameters below are set in that mapping.
    for (const auto& property : definition.properties)
        state.setProperty (property.key, property.value, nullptr);

    for (const auto& setting : definition.parameters)
    {
        auto* parameter = parameterNamed (processor, setting.key);
        ASSERT_NE (parameter, nullptr) << setting.key;
        // A text value is converted by the parameter's own text conversion, and the round trip
        // back through getText must give the same text, e.g. "1/8 D".
        if (setting.value.isString())
        {
            parameter->setValueNotifyingHost (parameter->getValueForText (setting.value.toString()));
            EXPECT_EQ (parameter->getText (parameter->getValue(), 100), setting.value.toString()) << definition.name << ": " << setting.key;
        }
        else
        {
            // A number is taken as the mapped value; the tolerance is 0.001 relative with a floor
            // of 0.001, so 1800 Hz may be off by 1.8 and 0.25 by 0.001.
            parameter->setMappedValueIgnoringListenerNotifyingHost ((float) (double) setting.value, nullptr);
            EXPECT_NEAR (parameter->getMappedValue(), (double) setting.value, 1.0e-3 * std::max (1.0, std::abs ((double) setting.value)))
                << definition.name << ": " << setting.key;
        }
    }

    // The folder must exist before the save button writes the file into it.
    file.getParentDirectory().createDirectory();
    auto button = makeSaveButton (&processor);
    // The ASSERT ends only saveDefinition; the calling test goes on to compare bytes, which then
    // fails for this definition.
    ASSERT_EQ (button->_writeSubPreset (file.getParentDirectory(), file.getFileName().toStdString()), QXVTopBarSaveButton::SaveOutcome::Saved) << definition.name;
}

// A missing file leaves the block empty, so a missing checked-in file shows up as a byte mismatch.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// One "folder/name.xml" line per definition, each ending in a newline, in the definitions' order.
juce::String manifestText()
{
    juce::String text;
    for (const auto& definition : factoryBankDefinitions())
        text << definition.folder << "/" << definition.name << ".xml\n";
    return text;
}

// Paths as the plug-in's compiled bank carries them, in the same "folder/file" form as the
// manifest's lines.
juce::StringArray bankPaths()
{
    juce::StringArray paths;
    for (const auto& entry : QXVFactorySubPresets::getBank())
        paths.add (entry.folder + "/" + entry.fileName);
    return paths;
}

// Every item of a menu level: a submenu as "text>" followed by its items indented; ticked with "*".
juce::StringArray describeTree (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "---");
            continue;
        }
        // A line is built as tick, then disabled mark, then text, then the submenu mark, e.g. a
        // ticked submenu "User" gives "*User>".
        lines.add (indent + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "(disabled) ") + item.text + (item.subMenu != nullptr ? ">" : ""));
        // Each level of nesting adds two spaces before the submenu's items.
        if (item.subMenu != nullptr)
            lines.addArray (describeTree (*item.subMenu, indent + "  "));
    }
    return lines;
}

juce::StringArray linesOf (std::initializer_list<juce::String> items)
{
    juce::StringArray lines;
    for (const auto& item : items)
        lines.add (item);
    return lines;
}

// Turns the install at load on for one scope; the test program keeps it off elsewhere.
struct InstallOnLoad
{
    // Install at load is a global switch; constructing a processor inside this scope installs the
    // bank, and the switch goes off again when the scope ends.
    InstallOnLoad() { QXVFactorySubPresets::setInstallOnLoad (true); }
    ~InstallOnLoad() { QXVFactorySubPresets::setInstallOnLoad (false); }
};

class FactoryBank : public SubPresetTree
{
};

class FactoryBankBar : public PresetBar
{
protected:
    // A fresh support folder and the plug-in loaded on it once.
    void loadPluginOnFreshFolder()
    {
        // The old instance goes first, so no processor exists while the folder is deleted; the new
        // one is built while install at load is on.
        processor.reset();
        QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
        InstallOnLoad install;
        processor = std::make_unique<FadeSpyProcessor>();
    }
};
} // namespace

TEST_F (FactoryBank, TheFilesAreWhatTheSaveButtonWritesForTheirDefinitions)
{
    // Any non-empty value turns writing on, not only 1.
    const bool writeBank = juce::SystemStats::getEnvironmentVariable ("ORBITONE_WRITE_FACTORY_BANK", {}).isNotEmpty();
    const auto scratch = getTemporaryHome().getChildFile ("factory-bank");
    scratch.deleteRecursively();

    std::set<juce::String> fileNames;
    for (const auto& definition : factoryBankDefinitions())
    {
        SCOPED_TRACE (definition.name);
        // Names are compared lowercased, so two files named alike in different folders, or
        // differing only in case, fail here.
        EXPECT_TRUE (fileNames.insert (juce::String (definition.name).toLowerCase()).second) << "file names are unique across folders";
        const auto relativePath = juce::String (definition.folder) + "/" + definition.name + ".xml";
        const auto written = scratch.getChildFile (relativePath);
        // Each definition is saved into the scratch folder and compared with the checked-in file
        // of the same relative path.
        saveDefinition (definition, written);

        const auto checkedIn = bankSourceFolder().getChildFile (relativePath);
        // In write mode the scratch file is copied over the checked-in one, so the comparison
        // below then passes unless the copy failed.
        if (writeBank)
        {
            checkedIn.getParentDirectory().createDirectory();
            ASSERT_TRUE (written.copyFileTo (checkedIn));
        }
        EXPECT_EQ (bytesOf (written), bytesOf (checkedIn)) << relativePath << " differs from what the save button writes";
    }

    const auto manifest = bankSourceFolder().getChildFile (QXVFactorySubPresets::MANIFEST_FILE_NAME);
    if (writeBank)
    {
        // Written without Unicode header bytes and with "\n" line ends, so the text matches
        // manifestText byte for byte.
        ASSERT_TRUE (manifest.replaceWithText (manifestText(), false, false, "\n"));
    }
    EXPECT_EQ (manifest.loadFileAsString(), manifestText());

    // The plug-in carries exactly the checked-in bank, in the manifest's order.
    juce::StringArray expected;
    for (const auto& definition : factoryBankDefinitions())
        expected.add (juce::String (definition.folder) + "/" + definition.name + ".xml");
    // The compiled bank must list the definitions' paths in the same order; otherwise the plug-in
    // was built from other files.
    EXPECT_EQ (bankPaths(), expected) << "the plug-in was built with another bank; build again";
    for (const auto& entry : QXVFactorySubPresets::getBank())
    {
        const auto checkedIn = bytesOf (bankSourceFolder().getChildFile (entry.folder).getChildFile (entry.fileName));
        // Each compiled entry's bytes must equal its checked-in file.
        EXPECT_EQ (checkedIn, juce::MemoryBlock (entry.data, (size_t) entry.size)) << entry.fileName;
    }
    // The recursive count of .xml files equals the number of definitions, so an extra preset file
    // left in the folder fails.
    EXPECT_EQ (bankSourceFolder().findChildFiles (juce::File::findFiles, true, "*.xml").size(), (int) factoryBankDefinitions().size())
        << "no stray preset files in the bank's source folder";
}

TEST_F (FactoryBank, EveryPresetLoadsAndSavesBackToTheSameBytes)
{
    // installMissing returns the number of files it wrote; a fresh folder gets the whole bank, at
    // least 20 files.
    ASSERT_GE (QXVFactorySubPresets::installMissing (GROUP), 20);
    auto& actions = *processor->getPresetManagerInterface()->getSubPresetActions();
    auto button = makeSaveButton (processor.get());
    const auto resaved = getTemporaryHome().getChildFile ("resaved");
    resaved.createDirectory();

    for (const auto& entry : QXVFactorySubPresets::getBank())
    {
        SCOPED_TRACE (entry.fileName);
        auto file = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (entry.folder).getChildFile (entry.fileName);
        actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (EFFECT_NODE), GROUP, false);
        // A load sets the sub-preset's name to the file name without its extension.
        EXPECT_EQ (subPresetName(), file.getFileNameWithoutExtension());

        const auto copy = resaved.getChildFile (entry.fileName);
        // Resaving with the same button setup must reproduce the loaded file's bytes, so a load
        // followed by a save changes nothing.
        ASSERT_EQ (button->_writeSubPreset (copy.getParentDirectory(), copy.getFileName().toStdString()), QXVTopBarSaveButton::SaveOutcome::Saved);
        EXPECT_EQ (bytesOf (copy), bytesOf (file));
    }
}

TEST_F (FactoryBank, TheBankUsesEveryPartOfTheEffect)
{
    // For each part of the effect, the set of values that some preset uses.
    std::map<juce::String, std::set<juce::String>> seen;
    std::set<juce::String> folders;
    for (const auto& entry : QXVFactorySubPresets::getBank())
    {
        folders.insert (entry.folder);
        const auto document = juce::parseXML (juce::String::fromUTF8 (entry.data, entry.size));
        ASSERT_NE (document, nullptr) << entry.fileName;
        const auto* properties = document->getChildByName ("Node_Properties");
        const auto* parameters = document->getChildByName ("Parameters");
        ASSERT_TRUE (properties != nullptr && parameters != nullptr) << entry.fileName;
        const auto mapped = [parameters] (const char* name) { return parameters->getChildByName (name)->getDoubleAttribute ("mapped_value"); };

        // Property values are collected as strings; the on/off check below looks for "1".
        for (const auto* name : { "ShiftMode", "FMSource", "OutputLimiterMode", "FrequencyCurrentMapping", "ModRateCurrentMapping",
                                  "DelayTimeCurrentMapping", "MidSideActive", "LeftInvertActive", "RightInvertActive", "SoftSyncActive",
                                  "CrossFeedbackActive", "StereoRandomizeActive", "InputSendMode" })
            seen[name].insert (properties->getStringAttribute (name));
        // The LFO counts only when its depth is non-zero and it is not bypassed, so a shape set on
        // a still LFO is not counted.
        const bool lfoMoves = mapped ("ModDepth") != 0.0 && ! properties->getBoolAttribute ("ModBypassActive");
        if (lfoMoves)
            seen["LFO shape"].insert (properties->getIntAttribute ("ModShapeCurrentMapping") == 0 ? "morph"
                                                                                                    : juce::String (juce::roundToInt (mapped ("ModShape"))));
        if (lfoMoves && (mapped ("ModPhaseOffset") != 0.0 || properties->getBoolAttribute ("StereoRandomizeActive")))
            seen["LFOs apart"].insert ("yes");
        // An FM source counts only when FMAmount is above zero, so a source chosen without any FM
        // amount is not heard.
        if (mapped ("FMAmount") > 0.0)
            seen["FM source heard"].insert (properties->getStringAttribute ("FMSource"));
        // Feedback above 1.0 counts as saturated, e.g. 1.35 in "Saturated Shimmer Drone"; 0.6 is
        // clean.
        if (mapped ("Feedback") > 0.0)
            seen["feedback"].insert (mapped ("Feedback") > 1.0 ? "saturated" : "clean");
        if (mapped ("FrequencySpread") != 0.0)
            seen["spread"].insert ("yes");
        if (mapped ("StereoPhaseOffset") != 0.0)
            seen["stereo offset"].insert ("yes");
        // Only a bandwidth below 1.0 counts, so "Metallic Comb Flange" at 1.0 does not narrow the
        // filter.
        if (mapped ("FeedbackFilterBandWidth") < 1.0)
            seen["narrowed feedback filter"].insert ("yes");
    }

    const std::map<juce::String, std::set<juce::String>> required {
        { "ShiftMode", { "0", "1", "2" } },
        { "FM source heard", { "0", "1", "2", "3", "4", "5", "6" } },
        { "OutputLimiterMode", { "0", "1", "2" } },
        { "FrequencyCurrentMapping", { "0", "1", "2", "3" } },
        { "ModRateCurrentMapping", { "0", "1" } },
        { "DelayTimeCurrentMapping", { "0", "1" } },
        { "LFO shape", { "morph", "0", "1", "2", "3" } },
        { "LFOs apart", { "yes" } },
        { "feedback", { "clean", "saturated" } },
        { "narrowed feedback filter", { "yes" } },
        { "spread", { "yes" } },
        { "stereo offset", { "yes" } },
    };
    // Each required value must appear in some preset; seen[part] creates an empty set for a part
    // no preset touched, which then fails.
    for (const auto& [part, values] : required)
        for (const auto& value : values)
            EXPECT_EQ (seen[part].count (value), 1u) << part << " " << value << " is used by no factory preset";
    for (const auto* onOff : { "MidSideActive", "LeftInvertActive", "RightInvertActive", "SoftSyncActive", "CrossFeedbackActive",
                               "StereoRandomizeActive", "InputSendMode" })
        EXPECT_EQ (seen[onOff].count ("1"), 1u) << onOff << " is on in no factory preset";

    // The User folder must be there; the other folders must number four to six.
    EXPECT_EQ (folders.count ("User"), 1u);
    folders.erase ("User");
    EXPECT_GE (folders.size(), 4u);
    EXPECT_LE (folders.size(), 6u);
}

TEST_F (FactoryBank, InstallingWritesWhatIsMissingAndNeverTouchesWhatIsThere)
{
    const auto typeFolder = QXVFolderManager::getSubPresetsFolder (GROUP);
    const int bankSize = QXVFactorySubPresets::getBank().size();
    ASSERT_GE (bankSize, 20);
    // The first entry is edited by the user before the first install and the second is removed
    // after it.
    const auto& first = QXVFactorySubPresets::getBank().getReference (0);
    const auto& second = QXVFactorySubPresets::getBank().getReference (1);
    const auto edited = typeFolder.getChildFile (first.folder).getChildFile (first.fileName);
    const auto removed = typeFolder.getChildFile (second.folder).getChildFile (second.fileName);

    // The user's own files, their own DEFAULT among them, and one factory file the user edited
    // before the first load.
    const auto userFile = QXVFolderManager::getUserSubPresetsFolder (GROUP).getChildFile ("Mine.xml");
    ASSERT_TRUE (userFile.replaceWithText ("<mine/>"));
    const auto usersDefault = QXVFolderManager::getUserSubPresetsFolder (GROUP).getChildFile ("DEFAULT.xml");
    ASSERT_TRUE (usersDefault.replaceWithText ("<my default/>"));
    edited.getParentDirectory().createDirectory();
    ASSERT_TRUE (edited.replaceWithText ("<edited/>"));

    // The edited first file and the user's DEFAULT already exist, so a bank of N entries gets N -
    // 2 files written.
    EXPECT_EQ (QXVFactorySubPresets::installMissing (GROUP), bankSize - 2);
    EXPECT_EQ (edited.loadFileAsString(), "<edited/>");
    EXPECT_EQ (userFile.loadFileAsString(), "<mine/>");
    EXPECT_EQ (usersDefault.loadFileAsString(), "<my default/>") << "the user's own DEFAULT wins";
    EXPECT_EQ (bytesOf (removed), juce::MemoryBlock (second.data, (size_t) second.size));
    // No file with the .installing extension remains anywhere under the type folder.
    EXPECT_TRUE (typeFolder.findChildFiles (juce::File::findFiles, true, "*.installing").isEmpty()) << "no temporary file is left";

    // A second load: the edit survives, a file the user removed comes back, nothing else is written.
    ASSERT_TRUE (removed.deleteFile());
    ASSERT_TRUE (edited.replaceWithText ("<edited again/>"));
    {
        InstallOnLoad install;
        FadeSpyProcessor secondLoad;
    }
    EXPECT_EQ (edited.loadFileAsString(), "<edited again/>");
    EXPECT_EQ (bytesOf (removed), juce::MemoryBlock (second.data, (size_t) second.size));
    // The second load already restored the removed file, so nothing is missing and nothing is
    // written.
    EXPECT_EQ (QXVFactorySubPresets::installMissing (GROUP), 0);
    EXPECT_EQ (userFile.loadFileAsString(), "<mine/>");
    EXPECT_EQ (usersDefault.loadFileAsString(), "<my default/>");
    // The user folder still holds only Mine.xml and DEFAULT.xml.
    EXPECT_EQ (QXVFolderManager::getUserSubPresetsFolder (GROUP).getNumberOfChildFiles (juce::File::findFiles), 2);

    // A DEFAULT the user deleted comes back as the fresh instance's.
    ASSERT_TRUE (usersDefault.deleteFile());
    // Only the deleted DEFAULT is missing, so exactly one file is written.
    EXPECT_EQ (QXVFactorySubPresets::installMissing (GROUP), 1);
    // The restored DEFAULT carries the fresh instance's settings under the name DEFAULT.
    EXPECT_TRUE (usersDefault.loadFileAsString().contains ("SubPresetName=\"DEFAULT\""));
}

namespace
{
// The environment variable through which the parent names the user its child test should become.
constexpr const char* INSTALL_CHILD_USER = "ORBITONE_TEST_INSTALL_AS_USER";

// Root writes into every folder, so the unwritable folder is tried in a fresh copy of this program
// that runs as an unprivileged user. Returns the child's wait status.
int installAsUnprivilegedUser() { return orbitone::test::runAsUnprivilegedChild (INSTALL_CHILD_USER, "FactoryBankAsUnprivilegedUser.*"); }
} // namespace

TEST (FactoryBankInstall, AFolderItCannotWriteIsSkippedWithALogLine)
{
    const auto status = installAsUnprivilegedUser();
    // The child exits with CANNOT_DROP_PRIVILEGES when it cannot give up root, in which case the
    // test is skipped rather than failed.
    if (WIFEXITED (status) && WEXITSTATUS (status) == CANNOT_DROP_PRIVILEGES)
        GTEST_SKIP() << "root writes any folder, and no unprivileged user is available";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the unprivileged install, status " << status;
}

TEST (FactoryBankAsUnprivilegedUser, SkipsTheFolderItCannotWriteAndFillsTheOthers)
{
    // In a normal run this test is not the child, so it skips and changes nothing.
    if (! becomeUserNamedIn (INSTALL_CHILD_USER))
        GTEST_SKIP() << "runs only as the child of the unwritable-folder test";

    const auto& bank = QXVFactorySubPresets::getBank();
    ASSERT_FALSE (bank.isEmpty());
    const auto typeFolder = QXVFolderManager::getSubPresetsFolder (GROUP);
    typeFolder.deleteRecursively();
    // The folder of the bank's first entry is created empty and left unwritable.
    const auto lockedFolder = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (bank.getReference (0).folder);
    ASSERT_TRUE (lockedFolder.createDirectory());
    // Mode 0500 lets the owner read and enter the folder but not write into it.
    ASSERT_EQ (::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0500), 0);

    // The number of bank entries that belong in the locked folder, which the install must skip.
    int inLockedFolder = 0;
    for (const auto& entry : bank)
        inLockedFolder += entry.folder == bank.getReference (0).folder ? 1 : 0;

    {
        InstallOnLoad install;
        FadeSpyProcessor load;
    }
    // Every file outside the locked folder is written: the bank size less the skipped entries.
    EXPECT_EQ (typeFolder.findChildFiles (juce::File::findFiles, true, "*.xml").size(), bank.size() - inLockedFolder);
    EXPECT_EQ (lockedFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    const auto log = QXVLogger::getLogFile().loadFileAsString();
    const auto line = "Factory presets not written: cannot write to " + lockedFolder.getFullPathName();
    EXPECT_TRUE (log.contains (line)) << log;
    // The line's first and last positions are equal only when it occurs once in the log.
    EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << "one line for the folder, not one per file";
    for (const auto& entry : bank)
        if (entry.folder != bank.getReference (0).folder)
        {
            EXPECT_TRUE (typeFolder.getChildFile (entry.folder).getChildFile (entry.fileName).existsAsFile()) << entry.fileName;
        }
    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0700);
}

TEST_F (FactoryBankBar, AFreshLoadBrowsesStepsAndDrawsThroughTheWholeBank)
{
    // The plug-in is loaded once on an empty support folder, so the bank is installed fresh.
    loadPluginOnFreshFolder();
    const auto& bank = QXVFactorySubPresets::getBank();
    ASSERT_GE (bank.size(), 20);
    auto& bar = makeBar();

    // The browse menu: one submenu per folder of the bank in its order, the user's last with the
    // DEFAULT that "Initialize preset" loads, ticked as the fresh sound's name.
    juce::StringArray expected;
    juce::String folder;
    for (const auto& entry : bank)
    {
        // Entries in the User folder are ticked, both their submenu line and their item, since the
        // fresh sound's name is DEFAULT.
        const auto tick = entry.folder == "User" ? "*" : "";
        // A folder's submenu line is added when its first entry is reached, so entries of a folder
        // must be adjacent in the bank.
        if (entry.folder != folder)
            expected.add (tick + (folder = entry.folder) + ">");
        expected.add ("  " + (tick + QXVStringHelpers::toCapitalizedCase (juce::File (entry.fileName).getFileNameWithoutExtension(), true, true)));
    }
    // A separator and "Show user folder" close the menu after the last folder.
    expected.add ("---");
    expected.add ("Show user folder");
    EXPECT_EQ (describeTree (bar._buildBrowseMenu().menu), expected) << describeTree (bar._buildBrowseMenu().menu).joinIntoString (" | ");

    // Next from the fresh sound reaches the first preset, then every one in order and wraps.
    const auto nameOf = [&bank] (int index) { return juce::File (bank.getReference (index).fileName).getFileNameWithoutExtension(); };
    // Runs bank.size() + 1 steps; the last one expects index 0, e.g. step 28 of a 28-entry bank
    // wraps back to the first preset.
    for (int i = 0; i <= bank.size(); ++i)
    {
        bar.navigateSubPreset (+1);
        EXPECT_EQ (subPresetName(), nameOf (i % bank.size())) << "step " << i;
    }
    // The walk above ends on the first preset, so one step back must wrap to the last.
    bar.navigateSubPreset (-1);
    EXPECT_EQ (subPresetName(), nameOf (bank.size() - 1)) << "previous from the first wraps to the last";
    // Then each step back goes down one index until the first preset is reached again.
    for (int i = bank.size() - 2; i >= 0; --i)
    {
        bar.navigateSubPreset (-1);
        EXPECT_EQ (subPresetName(), nameOf (i));
    }

    // Random draws among the bank only, never the sound that plays nor the user's DEFAULT.
    const auto candidates = bar.mRandomButton->_getSubPresetCandidates();
    // After the walks the first preset plays; with it and the user's DEFAULT left out, two fewer
    // files than the bank remain as candidates.
    EXPECT_EQ (candidates.size(), bank.size() - 2);
    for (const auto& candidate : candidates)
    {
        EXPECT_NE (candidate.getFileNameWithoutExtension(), subPresetName());
        EXPECT_TRUE (bankPaths().contains (candidate.getParentDirectory().getFileName() + "/" + candidate.getFileName())) << candidate.getFullPathName();
    }
}

TEST_F (FactoryBankBar, WithoutAnySubPresetTheBrowseMenuSaysSo)
{
    // Without any sub-preset folder the menu holds only the disabled no-presets line.
    auto& bar = makeBar();
    EXPECT_EQ (describeTree (bar._buildBrowseMenu().menu), linesOf ({ "(disabled) " + QXVEffectPanelPresetBar::NO_PRESETS_TEXT }));

    // An empty "User" folder still holds no sub-preset.
    QXVFolderManager::getUserSubPresetsFolder (GROUP);
    EXPECT_EQ (describeTree (bar._buildBrowseMenu().menu),
               linesOf ({ "(disabled) User>", "(disabled) " + QXVEffectPanelPresetBar::NO_PRESETS_TEXT, "---", "Show user folder" }))
        << describeTree (bar._buildBrowseMenu().menu).joinIntoString (" | ");

    // A file with only the root element is enough for the User submenu to be enabled and list it
    // as "Mine".
    QXVFolderManager::getUserSubPresetsFolder (GROUP).getChildFile ("Mine.xml").replaceWithText ("<QXVOrbitoneNode/>");
    EXPECT_EQ (describeTree (bar._buildBrowseMenu().menu), linesOf ({ "User>", "  Mine", "---", "Show user folder" }))
        << describeTree (bar._buildBrowseMenu().menu).joinIntoString (" | ");
}
