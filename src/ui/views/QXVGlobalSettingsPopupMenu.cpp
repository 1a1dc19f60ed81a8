/*
 * Builds the top bar's settings popup: preset items, help and log items, optional BPM and playback
 * submenus, window size, frame rate, OpenGL and developer items. Most items come from
 * _createRegisteredItem, which takes an action and an optional tick test, and their actions write
 * a global or session setting, sometimes posting a message afterwards. The four-argument
 * constructor reads the wrapper type from the processor, and the other takes it directly; build
 * uses it to decide the standalone-only developer item. Two longer tasks live here: loading the
 * user folder's DEFAULT sub-preset into the node, and resaving every non-user sub-preset to the
 * desktop. Both run faded out and end with the load-finished message that the preset bar listens
 * for.
 */
#include "QXVGlobalSettingsPopupMenu.h"

#include "frame/QXVFolderManager.h"
#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVLogger.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVPresetManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVSafeFileWriter.h"
#include "frame/QXVSessionInfo.h"
#include "frame/QXVStoredNumber.h"
#include "frame/QXVStoredXmlWriter.h"
#include "frame/QXVStringHelpers.h"
#include "frame/QXVVersion.h"
#include "frame/QXVVersionHelpers.h"
#include "graph/QXVAudioGraphManagerInterface.h"
#include "graph/QXVProcessorNodeBase.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "online/QXVYesNo.h"
#include "platform/QXVDesktopActions.h"
#include "ui/toolkit/QXVFileDialogs.h"
#include "presets/QXVPresetActions.h"
#include "presets/QXVSubPresetActions.h"

#include <cmath>

namespace
{
// The same message text the preset bar subscribes to, so its name refreshes after either task
// here.
const juce::String SUB_PRESET_LOAD_FINISHED { "SUB_PRESET_LOAD_FINISHED" };
const juce::String DEFAULT_SUB_PRESET_FILE { "DEFAULT.xml" };
// Setting keys for the playback toggles: starting resets defaults to off and stopping defaults to
// on (see addPlaybackResettingMenu).
const juce::Identifier NODE_START_RESET { "NODE_START_RESET" };
const juce::Identifier NODE_STOP_RESET { "NODE_STOP_RESET" };
// A stored scale within 0.01 of a menu factor ticks that item; for example, a stored 1.2501 ticks
// 1.25.
constexpr double SCALE_TICK_TOLERANCE = 0.01;
// File names a notification lists before it only counts the rest.
constexpr int LISTED_FILE_NAMES = 5;

void notifyUser (QXVProcessorInterface* processor, const juce::String& message, const juce::String& subMessage, const juce::String& prompt)
{
    processor->getActionableIssueManager()->addActionableIssue (
        std::make_shared<QXVIssues::Notification> (processor, message, subMessage, prompt, QXVIssueIcons::getUrgentIcon()), true, true);
}

// "a.xml, b.xml and 3 more"
juce::String listOfNames (const juce::StringArray& names)
{
    // With 7 names, the first five are joined by ", " and " and 2 more" follows. Five or fewer are
    // all listed with no tail, and no names give an empty string.
    juce::StringArray listed;
    for (int i = 0; i < juce::jmin (names.size(), LISTED_FILE_NAMES); ++i)
        listed.add (names[i]);
    auto text = listed.joinIntoString (", ");
    if (names.size() > LISTED_FILE_NAMES)
        text << " and " << (names.size() - LISTED_FILE_NAMES) << " more";
    return text;
}

juce::AudioProcessor::WrapperType wrapperTypeOf (QXVProcessorInterface* processorInterface)
{
    // A null interface or processor gives wrapperType_Undefined, so build leaves out the
    // standalone-only item.
    auto* processor = processorInterface != nullptr ? processorInterface->getProcessor() : nullptr;
    return processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined;
}

// A stored path names a file only when it is absolute; anything else would be resolved against
// whatever the host's working folder happens to be.
juce::File fileFromSetting (const juce::var& value)
{
    const auto path = value.toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

QXVGlobalSettingsPopupMenu::QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface, const juce::String& group, int nodeId,
                                                        QXVFXGlobalOptionsConfig options)
    : QXVGlobalSettingsPopupMenu (processorInterface, group, nodeId, options, wrapperTypeOf (processorInterface))
{
}

QXVGlobalSettingsPopupMenu::QXVGlobalSettingsPopupMenu (QXVProcessorInterface* processorInterface, const juce::String& group, int nodeId,
                                                        QXVFXGlobalOptionsConfig options, juce::AudioProcessor::WrapperType wrapperType)
    : QXVGlobalSettingsPopupMenuBase (processorInterface)
{
    build (group, nodeId, options, wrapperType);
}

QXVGlobalSettingsPopupMenu::~QXVGlobalSettingsPopupMenu() = default;

void QXVGlobalSettingsPopupMenu::build (const juce::String& group, int nodeId, QXVFXGlobalOptionsConfig options,
                                        juce::AudioProcessor::WrapperType wrapperType)
{
    // Items appear in the order they are added below, and separators group them.
    auto& menu = _getRootMenu();
    auto* settings = getProcessorInterface()->getGlobalInfo();
    // Without a settings object, dev mode counts as off and no developer-only items are added.
    const bool devMode = settings != nullptr && settings->isDevFeaturesModeOn();

    addInitializeSubPresetItem (group, nodeId);
    menu.addItem (_createShowUserPresetsItem (group));
    menu.addSeparator();

    // Versions starting with "0", such as "0.9.1", get no manual item; "1.2.0" does.
    if (isManualAvailable (QXVVersion::VERSION))
        menu.addItem (_createViewManualItem());

    juce::PopupMenu support;
    support.addItem (_createContactSupportItem());
    support.addSeparator();
    support.addItem (_createViewLogsItem());
    support.addSubMenu ("Log settings", _createLogSettingsSubMenu());
    menu.addSubMenu ("Support", support);
    menu.addSeparator();

    if (options.showInternalBpmMenu)
        addGlobalBPMScalarMenu();
    if (options.showPlaybackBehaviorMenu)
        addPlaybackResettingMenu();
    // One separator follows the optional submenus only when at least one of them was added, so two
    // separators never meet.
    if (options.showInternalBpmMenu || options.showPlaybackBehaviorMenu)
        menu.addSeparator();

    juce::PopupMenu windowSize;
    for (int i = 0; i < (int) QXVGlobalInfoDefines::EDITOR_SCALE_FACTORS.size(); ++i)
        windowSize.addItem (_createResizeUiItem (i));
    menu.addSubMenu ("Window size", windowSize);

    juce::PopupMenu frameRate;
    for (int i = 0; i < QXVGlobalInfoDefines::FRAME_RATE_STRINGS.size(); ++i)
        frameRate.addItem (_createFrameRateItem (i));
    menu.addSubMenu ("Frame rate", frameRate);

    addEnableOpenGLItem();
    menu.addSeparator();

    // The test-sample items need both dev mode and the standalone wrapper.
    if (devMode && wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        addDevStandaloneTestSampleItem();
    // This call sits outside the dev-mode check and runs for every menu.
    addDevFeatureItem (QXVGlobalInfoDefines::PROCESSOR_PROFILING_ID, "PROCESSOR_PROFILING_CHANGED");
    if (devMode)
    {
        addDevTakeScreenshotItem();
        addDevResaveAllSubPresetsItem (group, nodeId);
    }
}

//==============================================================================
bool QXVGlobalSettingsPopupMenu::isManualAvailable (const juce::String& version) { return ! version.startsWith ("0"); }

// The factor is shown as a rounded percentage: 1.25 gives "125%" and 0.75 gives "75%".
juce::String QXVGlobalSettingsPopupMenu::getScaleFactorText (double factor) { return juce::String (juce::roundToInt (factor * 100.0)) + "%"; }

juce::String QXVGlobalSettingsPopupMenu::getBPMScalarText (float scalar)
{
    // A scalar of 1 reads Off. Otherwise two decimals are trimmed: 0.5 gives "0.50", then "0.5x";
    // 2 gives "2.00", then "2.", then "2x".
    if (scalar == 1.0f)
        return "Off";
    // The shortest decimal form: 0.25, 0.5, 2, 4.
    return QXVStoredNumber::toFixedText (scalar, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + "x";
}

juce::String QXVGlobalSettingsPopupMenu::getLogLevelText (int level)
{
    const auto text = QXVStringHelpers::toCapitalizedCase (QXVLogger::getLevelLabel ((QXVLogLevel) level).trim(), false, true);
    // The label is trimmed and capitalised, and "Warn" is lengthened to "Warning" for the menu.
    return text == "Warn" ? juce::String ("Warning") : text;
}

//==============================================================================
juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createToggleSettingItem (const juce::String& text, const juce::Identifier& key,
                                                                          bool defaultValue, const juce::String& message)
{
    // The action flips the stored bool using the same default as the tick test, so an unset key
    // toggles from its default. A non-empty message is posted after the write so listeners read
    // the new value.
    auto* processor = getProcessorInterface();
    return _createRegisteredItem (
        text,
        [processor, key, defaultValue, message] {
            auto* settings = processor->getGlobalInfo();
            settings->setSetting (key, ! (bool) settings->getSetting (key, defaultValue));
            if (message.isNotEmpty())
                processor->getMessageManagerInterface()->postMessage (message);
        },
        [processor, key, defaultValue] { return (bool) processor->getGlobalInfo()->getSetting (key, defaultValue); });
}

void QXVGlobalSettingsPopupMenu::addInitializeSubPresetItem (const juce::String& group, int nodeId)
{
    _getRootMenu().addItem (_createRegisteredItem ("Initialize preset", [this, group, nodeId] { _initializeSubPreset (group, nodeId); }, {}));
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createShowUserPresetsItem (const juce::String& group)
{
    return _createRegisteredItem (
        "Show user presets", [group] { QXVDesktopActions::get().revealToUser (QXVFolderManager::getUserSubPresetsFolder (group)); }, {});
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createViewManualItem()
{
    return _createRegisteredItem ("View manual", [] { QXVDesktopActions::get().openUrl (QXVUrlDefines::MANUAL_URL); }, {});
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createContactSupportItem()
{
    return _createRegisteredItem ("Get help", [] { QXVDesktopActions::get().openUrl (QXVUrlDefines::SUPPORT_URL); }, {});
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createViewLogsItem()
{
    return _createRegisteredItem ("View logs", [] { QXVDesktopActions::get().revealToUser (QXVLogger::getLogFile()); }, {});
}

juce::PopupMenu QXVGlobalSettingsPopupMenu::_createLogSettingsSubMenu()
{
    auto* processor = getProcessorInterface();
    juce::PopupMenu logSettings;
    logSettings.addItem (_createLogCrashReportsItem());
    logSettings.addSeparator();
    // One item per level from TRACE to FOCUS inclusive; only the logger's current level is ticked.
    for (int level = (int) QXVLogLevel::TRACE_LEVEL; level <= (int) QXVLogLevel::FOCUS_LEVEL; ++level)
    {
        logSettings.addItem (_createRegisteredItem (
            getLogLevelText (level), [processor, level] { processor->getLogger()->setLogLevel ((QXVLogLevel) level); },
            [processor, level] { return processor->getLogger()->getLogLevel() == (QXVLogLevel) level; }));
    }
    return logSettings;
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createLogCrashReportsItem()
{
    auto* processor = getProcessorInterface();
    return _createRegisteredItem (
        "Log crash reports",
        [processor] {
            auto* settings = processor->getGlobalInfo();
            // Unset counts as false, matching the tick test, so the first click turns crash
            // logging on.
            const bool logCrashes = ! (bool) settings->getSetting (QXVGlobalInfoDefines::CRASH_LOG, false);
            settings->setSetting (QXVGlobalInfoDefines::CRASH_LOG, logCrashes);
            // Installs the crash handler for SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT and SIGSYS, or
            // gives those signals back; nothing when the logger already agrees.
            processor->getLogger()->setLogCrashReports (logCrashes);
        },
        [processor] { return (bool) processor->getGlobalInfo()->getSetting (QXVGlobalInfoDefines::CRASH_LOG, false); });
}

void QXVGlobalSettingsPopupMenu::addGlobalBPMScalarMenu()
{
    auto* processor = getProcessorInterface();
    const auto& key = QXVSessionInfoDefines::GlobalBPMScalar;
    juce::PopupMenu scalars;
    // The value is stored as a double and compared after a cast back to float. Converting a float
    // to double and back gives the same float, so the clicked item is always ticked, and an unset
    // property ticks the entry for 1.
    for (const float scalar : QXVSessionInfoDefines::GlobalBPMScalars)
    {
        // The tree's listener mirrors the value into the atomic the audio thread reads.
        scalars.addItem (_createRegisteredItem (
            getBPMScalarText (scalar), [processor, key, scalar] { processor->getSessionInfo()->getValueTree().setProperty (key, (double) scalar, nullptr); },
            [processor, key, scalar] { return (float) processor->getSessionInfo()->getValueTree().getProperty (key, 1.0) == scalar; }));
    }
    _getRootMenu().addSubMenu ("Internal BPM", scalars);
}

void QXVGlobalSettingsPopupMenu::addPlaybackResettingMenu()
{
    juce::PopupMenu playback;
    playback.addItem (_createToggleSettingItem ("Reset on start", NODE_START_RESET, false, {}));
    playback.addItem (_createToggleSettingItem ("Reset on stop", NODE_STOP_RESET, true, {}));
    _getRootMenu().addSubMenu ("Playback behavior", playback);
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createResizeUiItem (int index)
{
    auto* processor = getProcessorInterface();
    // The index is one of build's loop indices, each within EDITOR_SCALE_FACTORS.
    const double factor = QXVGlobalInfoDefines::EDITOR_SCALE_FACTORS[(size_t) index];
    return _createRegisteredItem (
        getScaleFactorText (factor),
        [processor, factor] {
            processor->getGlobalInfo()->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, factor);
            processor->getMessageManagerInterface()->postMessage ("EDITOR_SCALE_FACTOR_CHANGED");
        },
        [processor, factor] {
            // Unset reads as 0.0, which ticks no item unless a factor lies within the tolerance of
            // 0.
            const double stored = processor->getGlobalInfo()->getSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 0.0);
            return std::abs (stored - factor) <= SCALE_TICK_TOLERANCE;
        });
}

juce::PopupMenu::Item QXVGlobalSettingsPopupMenu::_createFrameRateItem (int index)
{
    auto* processor = getProcessorInterface();
    // No message: the settings recompute the frame interval themselves.
    return _createRegisteredItem (
        QXVGlobalInfoDefines::FRAME_RATE_STRINGS[index],
        [processor, index] { processor->getGlobalInfo()->setSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, index); },
        [processor, index] { return (int) processor->getGlobalInfo()->getSetting (QXVGlobalInfoDefines::FRAME_RATE_INDEX, 0) == index; });
}

void QXVGlobalSettingsPopupMenu::addEnableOpenGLItem()
{
    // Posts ENABLE_OPEN_GL_CHANGED after each flip so the change can be acted on at once.
    _getRootMenu().addItem (_createToggleSettingItem ("Enable OpenGL", QXVGlobalInfoDefines::ENABLE_OPEN_GL, false, "ENABLE_OPEN_GL_CHANGED"));
}

void QXVGlobalSettingsPopupMenu::addDevStandaloneTestSampleItem()
{
    // Adds the play toggle first, then the chooser for the sample it plays.
    addDevFeatureItem (QXVGlobalInfoDefines::PLAY_STANDALONE_TEST_SAMPLE_ID, {});

    auto* processor = getProcessorInterface();
    const auto& key = QXVGlobalInfoDefines::STANDALONE_TEST_SAMPLE_PATH_ID;
    _getRootMenu().addItem (_createRegisteredItem (
        "Dev | Choose standalone test sample",
        [this, processor, key] {
            QXVFileDialogs::Request request;
            request.title = "Test Sample choice";
            // The dialog opens beside the executable's build tree when one is found, otherwise in
            // Documents.
            request.initialLocation = _getTestSampleStartFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
            request.filePatterns = "*.wav";
            // Opens a single existing file, filtered to .wav.
            request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
            request.owner = _getTarget();
            request.processorInterface = processor;
            QXVFileDialogs::get().launch (request, [processor, key] (const QXVFileDialogs::Answer& chosen) {
                // A path is kept as text: a name that is not UTF-8 could not be found again by it.
                if (! chosen.isCancelled() && QXVFileDialogs::isUtf8 (chosen.fileName))
                    processor->getGlobalInfo()->setSetting (key, chosen.getFile().getFullPathName());
            });
        },
        [processor, key] { return fileFromSetting (processor->getGlobalInfo()->getSetting (key, {})).existsAsFile(); }));
}

juce::File QXVGlobalSettingsPopupMenu::_getTestSampleStartFolder (const juce::File& executable)
{
    auto folder = executable;
    // Walks up from the executable to the first folder with the fixed name. At the root,
    // getParentDirectory returns the same folder, which ends the walk.
    while (folder.getFileName() != "corvexa_core")
    {
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        folder = parent;
    }
    const auto audio = folder.getChildFile ("audio");
    // The audio subfolder is used only if it exists as a folder; otherwise Documents.
    return audio.isDirectory() ? audio : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void QXVGlobalSettingsPopupMenu::addDevTakeScreenshotItem()
{
    auto* processor = getProcessorInterface();
    _getRootMenu().addItem (_createRegisteredItem (
        "Dev | Take screenshot", [processor] { processor->getMessageManagerInterface()->postMessage ("TAKE_UI_SCREENSHOT"); }, {}));
}

void QXVGlobalSettingsPopupMenu::addDevResaveAllSubPresetsItem (const juce::String& group, int nodeId)
{
    auto* processor = getProcessorInterface();
    _getRootMenu().addItem (_createRegisteredItem (
        "Dev | Resave all subpresets",
        [processor, group, nodeId] {
            // Nothing is written until Yes in the confirmation; No passes nullptr and does
            // nothing.
            processor->getActionableIssueManager()->addActionableIssue (
                std::make_shared<QXVIssues::YesNo> (
                    processor, "Resave all subpresets", "This will resave all non-User subpresets to the desktop.",
                    "Are you sure you wish to continue?", [processor, group, nodeId] { _resaveAllSubPresets (processor, group, nodeId); },
                    nullptr, "Yes", "No", QXVIssueIcons::getUrgentIcon()),
                true, true);
        },
        {}));
}

//==============================================================================
void QXVGlobalSettingsPopupMenu::_initializeSubPreset (const juce::String& group, int nodeId)
{
    auto* processor = getProcessorInterface();
    // The default always comes from the user folder of this group, under the fixed name
    // DEFAULT.xml.
    const auto file = QXVFolderManager::getUserSubPresetsFolder (group).getChildFile (DEFAULT_SUB_PRESET_FILE);

    // An empty path or no file there both give the same notice, and nothing changes.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        notifyUser (processor, "Default Preset Not Found", "Missing \"DEFAULT\" preset in the User folder.",
                    "Please save a \"DEFAULT\" preset and try again.");
        return;
    }

    // Read and taken by the node before fading: a file that is no document, or that the node
    // refuses, leaves the sound alone.
    auto* actions = processor->getPresetManagerInterface()->getSubPresetActions();
    const auto document = QXVPresetActions::_parsePresetFile (file);
    // _prepareSubPreset returns the change as a function without applying it. An empty function
    // means the node refused the tree, which leads to the branch below.
    const auto apply = document != nullptr ? actions->_prepareSubPreset (nodeId, QXVGuardedXmlReader::toValueTree (*document))
                                           : std::function<void()>();
    if (! apply)
    {
        QXVLogger::writeToLogStatic ("Default sub-preset could not be read: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
        notifyUser (processor, "Default Preset Unreadable", "The \"DEFAULT\" preset in the User folder could not be read.",
                    "Please save a \"DEFAULT\" preset again and try again.");
        return;
    }

    // Fade out, apply, fade in, in that order, so the change is not heard mid-sound. The message
    // then has the preset bar refresh its name.
    processor->waitForFadeout();
    apply();
    processor->fadeIn();
    processor->getMessageManagerInterface()->postMessage (SUB_PRESET_LOAD_FINISHED, group);
}

void QXVGlobalSettingsPopupMenu::_resaveAllSubPresets (QXVProcessorInterface* processor, const juce::String& group, int nodeId)
{
    auto* actions = processor->getPresetManagerInterface()->getSubPresetActions();
    // Without a node there is nothing to apply files through, so nothing is written or faded.
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeId);
    if (node == nullptr)
        return;

    // A fresh account may have no desktop folder yet. Below it, every folder is made and reached
    // without following a link, so a link planted at a folder's name leads no file elsewhere.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    desktop.createDirectory();
    const auto output = desktop.getChildFile ("Resaved SubPresets - " + group);
    const QXVSafeFileWriter::Folder outputFolder (desktop, output, true);

    // Each file passes through the node to be saved as the running program saves it; the user's own
    // sound is kept aside and put back, and the output stays faded out meanwhile.
    processor->waitForFadeout();
    // The user's current sound is captured under its shown name before the loop overwrites the
    // node's state.
    const auto currentName = node->getNodeState()[QXVSubPresetActions::SUB_PRESET_NAME].toString();
    const auto kept = actions->getStandardSubPreset (nodeId, currentName);
    juce::StringArray unreadable, unwritten;

    for (const auto& folder : QXVFolderManager::getSubPresetFolders (group))
    {
        // The user folder is skipped in any letter case, the same test as the preset bar's
        // isUserFolder.
        if (folder.getFileName().equalsIgnoreCase ("User"))
            continue;
        // Output keeps the source layout: one subfolder per source folder, each named like it.
        const auto target = output.getChildFile (folder.getFileName());

        for (const auto& file : QXVFolderManager::getPresetsForFolder (folder))
        {
            // A file that cannot be read or applied is skipped: saving the node now would write the
            // previous sound under this file's name.
            const auto document = QXVPresetActions::_parsePresetFile (file);
            if (document == nullptr || ! actions->_applySubPreset (nodeId, QXVGuardedXmlReader::toValueTree (*document)))
            {
                QXVLogger::writeToLogStatic ("Sub-preset skipped by the resave: " + file.getFullPathName(), QXVLogLevel::WARN_LEVEL);
                unreadable.add (file.getFileName());
                continue;
            }

            // The tree is named after the file, not after the sub-preset name inside it.
            auto tree = actions->getStandardSubPreset (nodeId, file.getFileNameWithoutExtension());
            QXVSubPresetActions::stampFileMeta (tree);

            const auto destination = target.getChildFile (file.getFileName());
            const auto xml = QXVStoredXmlWriter::createXml (tree);
            juce::MemoryOutputStream stream;
            if (xml != nullptr)
                stream << QXVStoredXmlWriter::toText (*xml); // declaration, 60-column wrap, CRLF line ends
            // Replaces an earlier resave's file in one step, once the new one is complete.
            QXVSafeFileWriter::PendingFile pending (destination, {}, desktop, true);
            // The || order writes only when XML exists and commits only after a full write, so the
            // log line describes the first step that failed.
            if (xml == nullptr || ! pending.write (stream.getData(), stream.getDataSize())
                || pending.commit() != QXVSafeFileWriter::Result::Ok)
            {
                QXVLogger::writeToLogStatic ("Resaved sub-preset could not be written (" + QXVSafeFileWriter::describe (pending.getResult())
                                                 + "): " + destination.getFullPathName(),
                                             QXVLogLevel::WARN_LEVEL);
                unwritten.add (file.getFileName());
            }
        }
    }

    // The kept sound is put back before the fade-in, so the output resumes with the user's sound,
    // not the last resaved file.
    actions->_applySubPreset (nodeId, kept);
    processor->fadeIn();
    processor->getMessageManagerInterface()->postMessage (SUB_PRESET_LOAD_FINISHED, group);

    // The output folder is revealed even when every file was skipped or failed.
    QXVDesktopActions::get().revealToUser (output);

    // Singular and plural are chosen from the count, for example "1 subpreset could not be read
    // and was not resaved: a.xml."
    if (! unreadable.isEmpty())
        notifyUser (processor, "Subpresets Skipped",
                    juce::String (unreadable.size()) + (unreadable.size() == 1 ? " subpreset" : " subpresets")
                        + " could not be read and " + (unreadable.size() == 1 ? "was" : "were") + " not resaved: " + listOfNames (unreadable) + ".",
                    "The log names their folders.");
    if (! unwritten.isEmpty())
        notifyUser (processor, "Subpresets Not Written",
                    juce::String (unwritten.size()) + (unwritten.size() == 1 ? " subpreset" : " subpresets")
                        + " could not be written to the desktop: " + listOfNames (unwritten) + ".",
                    "The log names their folders.");
}
