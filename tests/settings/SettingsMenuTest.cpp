// The gear menu of the preset bar: its items in order for each options record and in developer
// mode, ticks that follow the settings wherever they were changed, what each item does, the
// user's DEFAULT sub-preset and the developer resave.

#include "SettingsFixture.h"
#include "support/AudioThreadRunner.h"
#include "support/DesktopActionsRecorder.h"
#include "support/EditorUnderTest.h"
#include "support/FileDialogsStandIn.h"
#include "support/ScopedProcessLocale.h"
#include "support/TemporaryDesktop.h"
#include "support/UiHarness.h"

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVLogger.h"
#include "frame/QXVSessionInfo.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVIssueIcons.h"
#include "online/QXVNotification.h"
#include "online/QXVYesNo.h"
#include "presets/QXVFactorySubPresets.h"
#include "ui/toolkit/QXVLookAndFeel.h"
#include "ui/views/QXVEffectPanelBase.h"
#include "ui/views/QXVEffectPanelPresetBar.h"
#include "ui/views/QXVGlobalSettingsPopupMenu.h"
#include "ui/views/QXVTopBarSettingsButton.h"

#include <csignal>
#include <optional>

using namespace orbitone::test;
using namespace orbitone::test::settings;

namespace
{
// Menu lines as describe renders them: two spaces of indent per submenu level, a trailing > on a
// submenu's title and --- for a separator. A freshly built menu carries no tick marks until
// _refreshTicks runs, which is why the developer-mode test can compare describe's output with
// these lists directly.
const juce::StringArray MENU_BEFORE_OPTIONS {
    "Initialize preset", "Show user presets", "---", "View manual", "Support>", "  Get help", "  ---", "  View logs", "  Log settings>",
    "    Log crash reports", "    ---", "    Trace", "    Debug", "    Info", "    Warning", "    Error", "    Focus", "---",
};
// Present only when the options record asks for the tempo submenu. Off is the tick while the
// session has no other scalar set, as the ticks test shows before and after it writes 0.25.
const juce::StringArray INTERNAL_BPM { "Internal BPM>", "  0.25x", "  0.5x", "  Off", "  2x", "  4x" };
// Present only when the options record asks for the playback submenu; each item is an independent
// on/off setting, not a choice of one.
const juce::StringArray PLAYBACK { "Playback behavior>", "  Reset on start", "  Reset on stop" };
// Eleven window sizes from 50% to 200%. The ticks test relies on this count when it says a factor
// near none of them ticks no size.
const juce::StringArray MENU_AFTER_OPTIONS {
    "Window size>", "  50%", "  60%",  "  70%",  "  80%", "  90%",  "  100%",   "  110%",   "  125%",         "  150%",
    "  175%",       "  200%", "Frame rate>", "  Low", "  Medium", "  High", "Enable OpenGL", "---",
};

// Concatenates the arrays in the order given, so the expected menus can be assembled from the
// shared pieces above, with optional sections left out.
juce::StringArray joined (std::initializer_list<juce::StringArray> parts)
{
    juce::StringArray all;
    for (const auto& part : parts)
        all.addArray (part);
    return all;
}

// Builds menus on the fixture's processor and drives them without a visible popup. Ticks are
// recomputed and picks are applied through the same calls the gear and the popup's answer use.
class SettingsMenu : public FreshMachine
{
protected:
    // A default-constructed options record shows both optional submenus, as the developer-mode
    // test's expected list shows. The VST wrapper keeps the standalone-only developer items out
    // unless a test asks for them.
    std::unique_ptr<QXVGlobalSettingsPopupMenu> makeMenu (QXVFXGlobalOptionsConfig options = {},
                                                         juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST)
    {
        return std::make_unique<QXVGlobalSettingsPopupMenu> (processor.get(), GROUP, EFFECT_NODE, options, wrapper);
    }

    // Opens the menu as the gear does (ticks recomputed) and reads it.
    static juce::StringArray opened (QXVGlobalSettingsPopupMenu& menu)
    {
        // Without this refresh the ticks would show the settings as they were when the menu was
        // built, not as they are now.
        menu._refreshTicks();
        return describe (menu.getMenu());
    }

    // Picks an item as the menu's answer would, then runs the messages it posted.
    static void pick (QXVGlobalSettingsPopupMenu& menu, const juce::String& text)
    {
        // idOf matches the bare item text (for example "Low" or "200%", without describe's indent)
        // and gives 0 when nothing matches, which the assertion reports along with the text.
        const int id = idOf (menu.getMenu(), text);
        ASSERT_NE (id, 0) << text;
        // Applying the id directly stands in for the popup's asynchronous answer. Some actions
        // only post messages, so the message loop is pumped before any check reads their effects.
        menu._applyResult (id);
        pumpMessages (20);
    }

    // A copy of the issue manager's queue, taken at call time. Tests take a fresh copy after each
    // pick rather than reuse an earlier one.
    std::deque<QXVActionableIssueManagerInterface::IssuePtr> issues() { return processor->getActionableIssueManager()->getAllIssues(); }
};
} // namespace

TEST_F (SettingsMenu, ListsItsItemsInOrderForEachOptionsRecord)
{
    struct Case
    {
        QXVFXGlobalOptionsConfig options;
        juce::StringArray expected;
    };
    // The options record's first field is showPlaybackBehaviorMenu and its second is
    // showInternalBpmMenu. { true, false } therefore expects only PLAYBACK between the shared
    // parts. The lone --- closes whichever optional submenus are present and is absent when both
    // are hidden.
    const Case cases[] {
        { { true, true }, joined ({ MENU_BEFORE_OPTIONS, INTERNAL_BPM, PLAYBACK, { "---" }, MENU_AFTER_OPTIONS }) },
        { { false, false }, joined ({ MENU_BEFORE_OPTIONS, MENU_AFTER_OPTIONS }) },
        { { true, false }, joined ({ MENU_BEFORE_OPTIONS, PLAYBACK, { "---" }, MENU_AFTER_OPTIONS }) },
        { { false, true }, joined ({ MENU_BEFORE_OPTIONS, INTERNAL_BPM, { "---" }, MENU_AFTER_OPTIONS }) },
    };
    // The same texts whatever locale the host set for the process ("0.25x", never "0,25x").
    for (const auto* locale : { (const char*) nullptr, DECIMAL_COMMA_LOCALE })
    {
        // Held in an optional so the locale is restored at the end of each pass. The null pass
        // leaves the process locale as the test runner set it.
        std::optional<ScopedProcessLocale> scoped;
        // If the decimal-comma locale cannot be set on this machine, the test fails here rather
        // than passing without having checked it.
        if (locale != nullptr)
            ASSERT_TRUE (scoped.emplace (locale).isSet()) << locale;
        for (const auto& c : cases)
        {
            auto menu = makeMenu (c.options);
            // Tick marks are stripped so only the item texts and their order are compared.
            juce::StringArray withoutTicks;
            for (auto line : describe (menu->getMenu()))
                withoutTicks.add (line.removeCharacters ("*"));
            EXPECT_EQ (withoutTicks, c.expected) << "playback " << c.options.showPlaybackBehaviorMenu << ", BPM "
                                                 << c.options.showInternalBpmMenu << (locale != nullptr ? juce::String (" under ") + locale : juce::String());
        }
    }

    // Ids count from 1 over the whole menu, submenus included, each used once.
    auto menu = makeMenu();
    juce::Array<int> ids;
    // The iterator's second argument walks into submenus. Item id 0 is skipped because it belongs
    // to separators and submenu headers, which carry no action.
    for (juce::PopupMenu::MenuItemIterator it (menu->getMenu(), true); it.next();)
        if (it.getItem().itemID != 0)
            ids.addIfNotAlreadyThere (it.getItem().itemID);
    ids.sort();
    ASSERT_FALSE (ids.isEmpty());
    EXPECT_EQ (ids.getFirst(), 1);
    // Sorted distinct ids that start at 1 and end at their own count have no gaps. For example {1,
    // 2, 4} fails because its last id, 4, differs from its size, 3.
    EXPECT_EQ (ids.getLast(), ids.size());
    // The manual item depends on the version string. 1.2.0 is also the VERSION the resave test
    // finds written into each subpreset's Meta.
    EXPECT_TRUE (QXVGlobalSettingsPopupMenu::isManualAvailable ("1.2.0"));
    EXPECT_FALSE (QXVGlobalSettingsPopupMenu::isManualAvailable ("0.9.1"));
}

TEST_F (SettingsMenu, DeveloperModeAddsItsItemsAndTheStandAloneOnesOnlyStandAlone)
{
    // Developer mode is a stored setting. The test switches it off again at the end so the final
    // standalone check sees the non-developer menu.
    setDevMode (true);
    const juce::StringArray devItems { "Dev | Processor profiling", "Dev | Take screenshot", "Dev | Resave all subpresets" };
    // Inside a host wrapper only the three developer items are added, after the whole regular
    // menu.
    auto inHost = describe (makeMenu()->getMenu());
    EXPECT_EQ (inHost, joined ({ MENU_BEFORE_OPTIONS, INTERNAL_BPM, PLAYBACK, { "---" }, MENU_AFTER_OPTIONS, devItems }));

    // The first use creates the profiling feature switched off.
    EXPECT_TRUE (settings().hasDevFeature ("PROCESSOR_PROFILING"));
    // Building the menu is enough to register the profiling feature, and the stored value starts
    // false.
    EXPECT_FALSE (settings().getDevFeatureValue ("PROCESSOR_PROFILING"));

    // The standalone wrapper adds its two test-sample items ahead of the shared developer items.
    auto standAlone = makeMenu ({}, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (describe (standAlone->getMenu()),
               joined ({ MENU_BEFORE_OPTIONS, INTERNAL_BPM, PLAYBACK, { "---" }, MENU_AFTER_OPTIONS,
                         { "Dev | Play standalone test sample", "Dev | Choose standalone test sample" }, devItems }));

    // A feature name in lower case or with a space is not a developer toggle.
    auto menu = makeMenu();
    // Only the count is compared, so the check holds whatever the menu already contains.
    const int before = menu->getNumItems();
    // Both names are rejected without adding an item, while an upper-case name with underscores
    // adds exactly one.
    menu->addDevFeatureItem ("Lower_case", {});
    menu->addDevFeatureItem ("WITH SPACE", {});
    EXPECT_EQ (menu->getNumItems(), before);
    menu->addDevFeatureItem ("EXTRA_SWITCH", {});
    EXPECT_EQ (menu->getNumItems(), before + 1);

    // With developer mode off, even the standalone wrapper shows no developer items at all.
    setDevMode (false);
    EXPECT_EQ (describe (makeMenu ({}, juce::AudioProcessor::wrapperType_Standalone)->getMenu()),
               joined ({ MENU_BEFORE_OPTIONS, INTERNAL_BPM, PLAYBACK, { "---" }, MENU_AFTER_OPTIONS }));
}

TEST_F (SettingsMenu, TheStandAloneTestSampleIsChosenFromTheCheckoutsAudioFolder)
{
    setDevMode (true);
    auto menu = makeMenu ({}, juce::AudioProcessor::wrapperType_Standalone);
    FileDialogsStandIn dialogs;

    // The walk up from the executable: a checkout's "audio" folder when there is one, else the
    // documents folder.
    const auto checkout = getTemporaryHome().getChildFile ("src/corvexa_core");
    const auto executable = checkout.getChildFile ("build/bin/Orbitone");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // No checkout audio folder exists yet, so the start folder falls back to the user's documents.
    EXPECT_EQ (QXVGlobalSettingsPopupMenu::_getTestSampleStartFolder (executable), documents) << "no audio folder";
    ASSERT_TRUE (checkout.getChildFile ("audio").createDirectory());
    EXPECT_EQ (QXVGlobalSettingsPopupMenu::_getTestSampleStartFolder (executable), checkout.getChildFile ("audio"));
    // An executable outside the checkout finds no audio folder while walking up and falls back to
    // documents again.
    EXPECT_EQ (QXVGlobalSettingsPopupMenu::_getTestSampleStartFolder (getTemporaryHome().getChildFile ("elsewhere/Orbitone")), documents);

    pick (*menu, "Dev | Choose standalone test sample");
    // The pick opens exactly one dialog, with the title, *.wav pattern and open-a-file flags
    // checked below.
    ASSERT_EQ (dialogs.getRequests().size(), 1u);
    const auto& request = dialogs.getRequests().front();
    EXPECT_EQ (request.title, "Test Sample choice");
    EXPECT_EQ (request.filePatterns, "*.wav");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    // The answer arrives through the message loop, hence the pump before reading the setting.
    ASSERT_TRUE (dialogs.cancel());
    pumpMessages (20);
    EXPECT_FALSE (settings().getGlobalValueTree().hasProperty ("STANDALONE_TEST_SAMPLE_PATH_ID")) << "a cancel changes nothing";
    menu->_refreshTicks();
    // The item is ticked exactly when a sample path is stored, so a cancelled choice leaves it
    // unticked.
    EXPECT_FALSE (tickedItems (menu->getMenu()).contains ("Dev | Choose standalone test sample"));

    const auto sample = getTemporaryHome().getChildFile ("sine.wav");
    // Any existing file will do. The contents matter only in making the file exist, since the
    // chooser's answer is stored as a path.
    ASSERT_TRUE (sample.replaceWithText ("RIFF"));
    pick (*menu, "Dev | Choose standalone test sample");
    ASSERT_TRUE (dialogs.choose (sample));
    pumpMessages (20);
    // The stored value is the chosen file's full path.
    EXPECT_EQ (settings().getSetting ("STANDALONE_TEST_SAMPLE_PATH_ID", {}).toString(), sample.getFullPathName());
    menu->_refreshTicks();
    EXPECT_TRUE (tickedItems (menu->getMenu()).contains ("Dev | Choose standalone test sample"));

    // The play switch is a developer feature without a message.
    pick (*menu, "Dev | Play standalone test sample");
    // The play item flips a stored developer feature from its initial off state.
    EXPECT_TRUE (settings().getDevFeatureValue ("PLAY_STANDALONE_TEST_SAMPLE"));
}

TEST_F (SettingsMenu, TicksShowTheSettingsAsTheyAreWhenTheMenuOpens)
{
    // This editor runs over its own SpyProcessor, separate from the fixture's, so the window-size
    // and tempo changes below happen on the processor the menu is built on.
    EditorUnderTest host (std::make_unique<SpyProcessor>());
    // The editor over its own processor stores the scale for the display, as on a first start.
    ASSERT_TRUE (host.open());
    auto* editorProcessor = dynamic_cast<SpyProcessor*> (&host.processor());
    // Built before any change below, so every tick checked later has to come from the refresh
    // inside opened.
    QXVGlobalSettingsPopupMenu menu (editorProcessor, GROUP, EFFECT_NODE, {}, juce::AudioProcessor::wrapperType_VST);

    opened (menu);
    // Defaults on a fresh machine: Info log level, no tempo scalar, reset on stop, 100% size and
    // High frame rate.
    EXPECT_EQ (tickedItems (menu.getMenu()), juce::StringArray ({ "Info", "Off", "Reset on stop", "100%", "High" }));

    // Changed elsewhere: a corner drag to 932 pixels (a factor of 1.249), the session's tempo scalar
    // from a restored project, the settings file of another instance.
    auto* editor = host.editor();
    // The drag starts just inside the 746-pixel-wide editor's corner and moves right by 186
    // pixels: 746 + 186 = 932, and 932 / 746 ≈ 1.249.
    host.mouse().drag (*editor, { 741.0f, 426.0f }, { 927.0f, 500.0f });
    pumpMessages (20);
    ASSERT_EQ (editor->getWidth(), 932);
    // Written straight into the session tree, without the menu, as a restored project would.
    editorProcessor->getSessionInfo()->getValueTree().setProperty (QXVSessionInfoDefines::GlobalBPMScalar, 0.25, nullptr);
    // Index 1 is Medium; the EachItemActs test shows Low as index 0.
    editorProcessor->getGlobalInfo()->setSetting ("FRAME_RATE_INDEX", 1);
    // Clearing NODE_STOP_RESET removes the Reset on stop tick in the next expected list.
    editorProcessor->getGlobalInfo()->setSetting ("NODE_STOP_RESET", false);
    editorProcessor->getGlobalInfo()->setSetting ("CRASH_LOG", true);

    const auto lines = opened (menu);
    // 1.249 is within 0.01 of 1.25, so 125% is ticked.
    EXPECT_EQ (tickedItems (menu.getMenu()), juce::StringArray ({ "Log crash reports", "Info", "0.25x", "125%", "Medium" }));
    // A tick is rendered as * placed after the indent and before the item text.
    EXPECT_TRUE (lines.contains ("  *125%"));

    // A factor within 0.01 of none of the eleven ticks no window size.
    editorProcessor->getGlobalInfo()->setSetting ("EDITOR_SCALE_FACTOR", 1.3);
    opened (menu);
    // Every window-size item contains %, so searching the joined ticked texts for it covers all
    // eleven.
    EXPECT_FALSE (tickedItems (menu.getMenu()).joinIntoString (" ").contains ("%"));
    host.close();
}

TEST_F (SettingsMenu, EachItemActs)
{
    setDevMode (true);
    auto menu = makeMenu();
    DesktopActionsRecorder desktop;
    // Records only the listed message ids and the first payload of each, so a row can prove one
    // message went out and nothing else from this set.
    MessageLog log (processor.get(), { "EDITOR_SCALE_FACTOR_CHANGED", "ENABLE_OPEN_GL_CHANGED", "TAKE_UI_SCREENSHOT", "PROCESSOR_PROFILING_CHANGED" });
    auto& sessionTree = processor->getSessionInfo()->getValueTree();

    // Captured before any pick, so the second crash-report row can check that turning reports off
    // brings back the handler that was there before.
    struct sigaction hostSegv {};
    ASSERT_EQ (::sigaction (SIGSEGV, nullptr, &hostSegv), 0);
    // Reads the installed SIGSEGV action without changing it, since a null new action only
    // queries.
    const auto segvHandler = [] {
        struct sigaction current {};
        ::sigaction (SIGSEGV, nullptr, &current);
        return current;
    };

    using Request = DesktopActionsRecorder::Request;
    using Action = DesktopActionsRecorder::Action;
    struct Row
    {
        const char* pick;
        std::function<void()> check;
    };
    // The rows run in this order against one menu, and state carries over. The second Enable
    // OpenGL and the second Log crash reports rows therefore check that the same item switches the
    // setting back off.
    const Row rows[] {
        { "Low",
          [&] {
              // Low is the first frame-rate item and is stored as index 0.
              EXPECT_EQ ((int) settings().getSetting ("FRAME_RATE_INDEX", -1), 0);
              EXPECT_NEAR (settings().getFrameRateIntervalMilliseconds(), 66.7, 0.05);
              // Low sends none of the logged messages; the interval read above already reflects
              // the new index.
              EXPECT_TRUE (log.received.isEmpty()) << "the settings recompute the interval themselves";
          } },
        { "Enable OpenGL",
          [&] {
              EXPECT_TRUE ((bool) settings().getSetting ("ENABLE_OPEN_GL", false));
              EXPECT_EQ (log.received, juce::StringArray ({ "ENABLE_OPEN_GL_CHANGED" }));
          } },
        { "Enable OpenGL", [&] { EXPECT_FALSE ((bool) settings().getSetting ("ENABLE_OPEN_GL", true)); } },
        { "Reset on start", [&] { EXPECT_TRUE ((bool) settings().getSetting ("NODE_START_RESET", false)); } },
        { "Reset on stop", [&] { EXPECT_FALSE ((bool) settings().getSetting ("NODE_STOP_RESET", true)); } },
        { "Warning",
          [&] {
              // Warning is stored as 3: its place in the log-level submenu when Trace is counted
              // as 0, Debug as 1 and Info as 2.
              EXPECT_EQ ((int) settings().getSetting ("LOG_LEVEL", -1), 3);
              EXPECT_EQ (processor->getLogger()->getLogLevel(), QXVLogLevel::WARN_LEVEL);
          } },
        { "Log crash reports",
          [&] {
              EXPECT_TRUE ((bool) settings().getSetting ("CRASH_LOG", false));
              EXPECT_TRUE (processor->getLogger()->isLoggingCrashReports());
              // Turning crash reports on installs a handler that takes the extended signal
              // information for each of these six signals.
              for (int signalNumber : { SIGFPE, SIGILL, SIGSEGV, SIGABRT, SIGBUS, SIGSYS })
              {
                  struct sigaction current {};
                  ::sigaction (signalNumber, nullptr, &current);
                  EXPECT_TRUE ((current.sa_flags & SA_SIGINFO) != 0) << "handler installed for signal " << signalNumber;
              }
          } },
        { "Log crash reports",
          [&] {
              EXPECT_FALSE ((bool) settings().getSetting ("CRASH_LOG", true));
              // After the second toggle the SIGSEGV handler and its SA_SIGINFO flag match what was
              // captured before the first.
              const auto restored = segvHandler();
              EXPECT_EQ (restored.sa_handler, hostSegv.sa_handler) << "the handler that was there before is back";
              EXPECT_EQ (restored.sa_flags & SA_SIGINFO, hostSegv.sa_flags & SA_SIGINFO);
          } },
        { "4x", [&] { EXPECT_EQ (sessionTree[QXVSessionInfoDefines::GlobalBPMScalar], juce::var (4.0)); } },
        { "View manual", [&] { EXPECT_EQ (desktop.getRequests().back(), (Request { Action::OpenUrl, "https://www.corvexa.invalid/orbitone-manual" })); } },
        { "Get help", [&] { EXPECT_EQ (desktop.getRequests().back(), (Request { Action::OpenUrl, "https://www.corvexa.invalid/support" })); } },
        { "View logs", [&] { EXPECT_EQ (desktop.getRequests().back(), (Request { Action::Reveal, QXVLogger::getLogFile().getFullPathName() })); } },
        { "Show user presets",
          [&] {
              // Show user presets creates the User subpreset folder when it is missing, then asks
              // the desktop to reveal it.
              const auto user = QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("User");
              EXPECT_TRUE (user.isDirectory()) << "made when missing";
              EXPECT_EQ (desktop.getRequests().back(), (Request { Action::Reveal, user.getFullPathName() }));
          } },
        { "Dev | Take screenshot", [&] { EXPECT_EQ (log.received, juce::StringArray ({ "TAKE_UI_SCREENSHOT" })); } },
        { "Dev | Processor profiling",
          [&] {
              EXPECT_TRUE (settings().getDevFeatureValue ("PROCESSOR_PROFILING"));
              ASSERT_EQ (log.received, juce::StringArray ({ "PROCESSOR_PROFILING_CHANGED" }));
              EXPECT_EQ (log.firstPayloads[0], juce::var (true));
          } },
    };
    // SCOPED_TRACE names the row in any failure. Clearing the log first limits each check to the
    // messages from its own pick.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.pick);
        log.received.clear();
        log.firstPayloads.clear();
        pick (*menu, row.pick);
        row.check();
    }
    // Four rows reach the desktop: the two links, the log file and the user folder. No other pick
    // may add a request.
    EXPECT_EQ (desktop.getRequests().size(), 4u);
}

TEST_F (SettingsMenu, AWindowSizeResizesTheOpenEditorAndIsTickedNextTime)
{
    // This editor sits over its own processor, as in the ticks test, so the resize reaches a real
    // open editor.
    EditorUnderTest host (std::make_unique<SpyProcessor>());
    ASSERT_TRUE (host.open());
    auto* editorProcessor = dynamic_cast<SpyProcessor*> (&host.processor());
    QXVGlobalSettingsPopupMenu menu (editorProcessor, GROUP, EFFECT_NODE, {}, juce::AudioProcessor::wrapperType_VST);
    MessageLog log (editorProcessor, { "EDITOR_SCALE_FACTOR_CHANGED" });

    pick (menu, "200%");
    EXPECT_EQ (log.received, juce::StringArray ({ "EDITOR_SCALE_FACTOR_CHANGED" }));
    // 200% is stored as the factor 2.0 and announced with a single EDITOR_SCALE_FACTOR_CHANGED
    // message.
    EXPECT_EQ ((double) editorProcessor->getGlobalInfo()->getSetting ("EDITOR_SCALE_FACTOR", 0.0), 2.0);
    // 1492 × 862 is twice 746 × 431; 746 is the width the 100% pick returns to below.
    EXPECT_EQ (host.editor()->getWidth(), 1492);
    EXPECT_EQ (host.editor()->getHeight(), 862);
    opened (menu);
    // The new size is ticked at the next opening, and 100% loses its tick.
    EXPECT_TRUE (tickedItems (menu.getMenu()).contains ("200%"));
    EXPECT_FALSE (tickedItems (menu.getMenu()).contains ("100%"));
    pick (menu, "100%");
    EXPECT_EQ (host.editor()->getWidth(), 746);
    host.close();
}

TEST_F (SettingsMenu, TheTempoScalarReachesTheRunningAudioThreadWithoutAllocating)
{
    auto menu = makeMenu();
    // Two inputs, two outputs, 48 kHz and 256-sample blocks, set before the runner starts calling
    // the processor.
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    AudioThreadRunner audio (*processor);
    // The warm-up blocks plus four more confirm the audio thread is running before the pick.
    ASSERT_TRUE (audio.waitForBlocks (AudioThreadRunner::warmUpBlocks + 4));
    auto* node = processor->getAudioGraphManagerInterface()->getNodeProcessor (EFFECT_NODE);
    // Read before the pick, so the node's tempo after 2x can be compared with exactly twice this
    // value.
    const float hostTempo = node->getCurrentBPM();

    pick (*menu, "2x");
    EXPECT_EQ (processor->getSessionInfo()->getValueTree()[QXVSessionInfoDefines::GlobalBPMScalar], juce::var (2.0));
    // The session exposes the scalar both as the tree property and through its getter, and both
    // must agree.
    EXPECT_FLOAT_EQ (processor->getSessionInfo()->getGlobalBPMScalar(), 2.0f);
    EXPECT_FLOAT_EQ (node->getCurrentBPM(), hostTempo * 2.0f);
    ASSERT_TRUE (audio.waitForBlocks (8));
    // The allocation count covers the eight blocks processed after the change, and the output must
    // stay finite.
    EXPECT_EQ (audio.getAllocations(), 0);
    EXPECT_TRUE (audio.isOutputFinite());

    menu->_refreshTicks();
    EXPECT_TRUE (tickedItems (menu->getMenu()).contains ("2x"));
    EXPECT_FALSE (tickedItems (menu->getMenu()).contains ("Off"));
}

TEST_F (SettingsMenu, InitializePresetWithoutTheUsersDefaultTellsTheUserAndLoadsNothing)
{
    auto menu = makeMenu();
    MessageLog log (processor.get(), { "SUB_PRESET_LOAD_FINISHED" });
    // The user's DEFAULT subpreset is looked for at this exact path.
    const auto defaultFile = QXVFolderManager::getUserSubPresetsFolder (GROUP).getChildFile ("DEFAULT.xml");

    // Two passes: with nothing at the path, then with a folder standing where the file should be.
    // Both must give the same notification.
    for (const bool asFolder : { false, true })
    {
        SCOPED_TRACE (asFolder ? "a folder named DEFAULT.xml" : "no DEFAULT.xml");
        processor->getActionableIssueManager()->editorDestroyed();
        // The queue is emptied first so exactly one new issue can be counted after the pick.
        for (const auto& issue : issues())
            processor->getActionableIssueManager()->popActionableIssue (issue);
        if (asFolder)
        {
            ASSERT_TRUE (defaultFile.createDirectory());
        }
        // A recognisable name that would change if anything were loaded.
        setSubPresetName ("mine");

        pick (*menu, "Initialize preset");
        const auto queued = issues();
        ASSERT_EQ (queued.size(), 1u);
        auto notification = std::dynamic_pointer_cast<QXVIssues::Notification> (queued.front());
        ASSERT_NE (notification, nullptr);
        EXPECT_EQ (notification->getMessageToUser(), "Default Preset Not Found");
        EXPECT_EQ (notification->getSubMessageToUser(), "Missing \"DEFAULT\" preset in the User folder.");
        EXPECT_EQ (notification->getPromptToUser(), "Please save a \"DEFAULT\" preset and try again.");
        EXPECT_EQ (notification->getPanelIconData(), QXVIssueIcons::getUrgentIcon());
        // The name, the absent load message and the zero fade-out count together show that nothing
        // was loaded or started.
        EXPECT_EQ (subPresetName(), "mine");
        EXPECT_TRUE (log.received.isEmpty());
        EXPECT_EQ (processor->fadeOuts.load(), 0);
    }
}

TEST_F (SettingsMenu, InitializePresetWithAnUnreadableDefaultTellsTheUserAndLoadsNothing)
{
    const struct
    {
        const char* label;
        const char* text;
    } cases[] = {
        { "not XML", "<QXVOrbitoneNode><Parameters" },
        { "no node properties, so the node refuses it", "<QXVOrbitoneNode><Parameters/></QXVOrbitoneNode>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Leftover issues from the previous case are removed so this case's single notification
        // can be counted.
        for (const auto& issue : issues())
            processor->getActionableIssueManager()->popActionableIssue (issue);
        auto menu = makeMenu();
        MessageLog log (processor.get(), { "SUB_PRESET_LOAD_FINISHED" });
        // Overwrites the same DEFAULT path in each case.
        QXVFolderManager::getUserSubPresetsFolder (GROUP).getChildFile ("DEFAULT.xml").replaceWithText (c.text);
        setSubPresetName ("mine");

        pick (*menu, "Initialize preset");
        const auto queued = issues();
        ASSERT_EQ (queued.size(), 1u) << "the failure reaches the user, not only the log";
        auto notification = std::dynamic_pointer_cast<QXVIssues::Notification> (queued.front());
        ASSERT_NE (notification, nullptr);
        EXPECT_EQ (notification->getMessageToUser(), "Default Preset Unreadable");
        EXPECT_EQ (notification->getSubMessageToUser(), "The \"DEFAULT\" preset in the User folder could not be read.");
        EXPECT_EQ (notification->getPromptToUser(), "Please save a \"DEFAULT\" preset again and try again.");
        EXPECT_EQ (subPresetName(), "mine");
        EXPECT_TRUE (log.received.isEmpty());
        EXPECT_EQ (processor->fadeOuts.load(), 0);
    }
}

TEST_F (SettingsMenu, InitializePresetLoadsTheUsersDefaultFaded)
{
    auto menu = makeMenu();
    // DEFAULT stores 0.25 for parameter 2. Setting 0.9 first makes a successful load visible in
    // that parameter.
    writeSubPreset ("User/DEFAULT.xml", 2, 0.25f);
    setParameter (2, 0.9f);
    setSubPresetName ("mine");
    MessageLog log (processor.get(), { "SUB_PRESET_LOAD_FINISHED" });

    pick (*menu, "Initialize preset");
    EXPECT_EQ (subPresetName(), "DEFAULT");
    EXPECT_NEAR (parameterValue (2), 0.25f, 1.0e-6f);
    // The load is wrapped in exactly one fade out and one fade in.
    EXPECT_EQ (processor->fadeOuts.load(), 1);
    EXPECT_EQ (processor->fadeIns.load(), 1);
    EXPECT_EQ (log.received, juce::StringArray ({ "SUB_PRESET_LOAD_FINISHED" }));
    // The finish message carries the group as its first payload.
    EXPECT_EQ (log.firstPayloads[0], juce::var (GROUP));
    EXPECT_EQ (processor->events.sessionEvents.load(), 0) << "no usage event for this load";
    EXPECT_TRUE (issues().empty());
}

TEST_F (SettingsMenu, InitializePresetOnAFreshInstallLoadsTheFreshSound)
{
    // A first load of the plug-in on a machine without sub-presets installs the bank.
    processor.reset();
    QXVFolderManager::getSubPresetsRootFolder().deleteRecursively();
    QXVFactorySubPresets::setInstallOnLoad (true);
    processor = std::make_unique<SpyProcessor>();
    QXVFactorySubPresets::setInstallOnLoad (false);

    std::vector<float> fresh;
    for (int i = 0; i < processor->getParameters().size(); ++i)
        fresh.push_back (parameterValue (i));
    // A copy of the node state, so the edits below cannot change what the reload is compared
    // against.
    const auto freshState = effectState().createCopy();

    // The user turns knobs and switches away from it.
    for (int i = 0; i < processor->getParameters().size(); ++i)
        setParameter (i, 1.0f - 0.5f * fresh[(size_t) i]);
    // Non-parameter state is changed too, so the comparison below covers more than the knobs.
    effectState().setProperty ("ShiftMode", 2, nullptr);
    effectState().setProperty ("MidSideActive", true, nullptr);
    setSubPresetName ("mine");

    auto menu = makeMenu();
    pick (*menu, "Initialize preset");
    EXPECT_TRUE (issues().empty()) << "no \"Default Preset Not Found\"";
    for (int i = 0; i < processor->getParameters().size(); ++i)
        EXPECT_NEAR (parameterValue (i), fresh[(size_t) i], 1.0e-6f) << processor->getParameters()[i]->getName (64);
    // Every property of the fresh state must be restored, not only the two changed above.
    for (int i = 0; i < freshState.getNumProperties(); ++i)
    {
        const auto name = freshState.getPropertyName (i);
        EXPECT_EQ (effectState()[name], freshState[name]) << name.toString();
    }
    EXPECT_EQ (subPresetName(), "DEFAULT");
}

TEST_F (SettingsMenu, ResaveWritesEveryFactorySubPresetToTheDesktopAndKeepsTheUsersSound)
{
    setDevMode (true);
    auto menu = makeMenu();
    // Stands in for the user's desktop. The output folder must be created along with the desktop
    // folder it sits in.
    TemporaryDesktop desktopFolder (false);
    DesktopActionsRecorder desktop;
    const struct
    {
        const char* path;
        float value;
    } sources[] { { "Bright/one.xml", 0.1f }, { "Bright/Deeper/two.xml", 0.3f }, { "dark/three.xml", 0.7f }, { "User/mine.xml", 0.5f } };
    for (const auto& source : sources)
        writeSubPreset (source.path, 2, source.value);
    // A file that cannot be read is skipped rather than saved with the previous file's sound.
    QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile ("dark/broken.xml").replaceWithText ("not a preset");
    // The user's current sound, which the resave must leave as it was when it finishes.
    setParameter (2, 0.9f);
    setSubPresetName ("my sound");

    pick (*menu, "Dev | Resave all subpresets");
    const auto queued = issues();
    ASSERT_EQ (queued.size(), 1u);
    auto question = std::dynamic_pointer_cast<QXVIssues::YesNo> (queued.front());
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getMessageToUser(), "Resave all subpresets");
    EXPECT_EQ (question->getSubMessageToUser(), "This will resave all non-User subpresets to the desktop.");
    EXPECT_EQ (question->getPromptToUser(), "Are you sure you wish to continue?");
    const auto buttons = question->getButtonDescriptions();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0].text, "Yes");
    EXPECT_EQ (buttons[1].text, "No");
    // Picking only queues the Yes/No question. Nothing is written or revealed until it is
    // answered.
    EXPECT_TRUE (desktop.getRequests().empty()) << "nothing before the answer";

    // Runs the Yes button's action directly, then pumps messages so the resave can finish.
    buttons[0].run();
    pumpMessages (20);

    const auto output = TemporaryDesktop::getResolvedFolder().getChildFile ("Resaved SubPresets - " + GROUP);
    EXPECT_TRUE (output.isDirectory()) << "made with the missing desktop folder";
    const struct
    {
        const char* path;
        const char* source;
    } expected[] { { "Bright/one.xml", "Bright/one.xml" }, { "Bright/two.xml", "Bright/Deeper/two.xml" }, { "dark/three.xml", "dark/three.xml" } };
    for (const auto& file : expected)
    {
        SCOPED_TRACE (file.path);
        const auto written = output.getChildFile (file.path);
        ASSERT_TRUE (written.existsAsFile());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (written.loadFileAsData (bytes));
        const auto text = bytes.toString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // With every CRLF removed, any remaining newline would be a line ending in LF alone.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CRLF";
        const auto tree = juce::ValueTree::fromXml (text);
        EXPECT_EQ (tree.getType().toString(), "QXVOrbitoneNode");
        const auto meta = tree.getChildWithName ("Meta");
        EXPECT_EQ (meta["PRODUCT_ID"].toString(), "orbitone");
        EXPECT_EQ (meta["VERSION"].toString(), "1.2.0");
        // The stored name is the written file's name without its extension.
        EXPECT_EQ (tree.getChildWithName ("Node_Properties")["SubPresetName"].toString(), written.getFileNameWithoutExtension());

        // The parameters are those the file brought into the node, not the ones of the file before.
        const auto source = juce::ValueTree::fromXml (QXVFolderManager::getSubPresetsFolder (GROUP).getChildFile (file.source).loadFileAsString());
        // Each file's parameters must match its own source, which shows that loading each file
        // changed the node before it was saved.
        EXPECT_TRUE (tree.getChildWithName ("Parameters").isEquivalentTo (source.getChildWithName ("Parameters")));
    }
    EXPECT_FALSE (output.getChildFile ("User").exists()) << "the user's own files are never resaved";
    EXPECT_FALSE (output.getChildFile ("dark/broken.xml").exists());

    // The skipped file reaches the user as a notification behind the answered question.
    const auto after = issues();
    const auto skipped = std::find_if (after.begin(), after.end(), [] (const auto& issue) {
        auto notification = std::dynamic_pointer_cast<QXVIssues::Notification> (issue);
        return notification != nullptr && notification->getMessageToUser() == "Subpresets Skipped";
    });
    ASSERT_NE (skipped, after.end());
    // The sub-message gives the number of skipped files and their names.
    EXPECT_EQ ((*skipped)->getSubMessageToUser(), "1 subpreset could not be read and was not resaved: broken.xml.");

    EXPECT_EQ (subPresetName(), "my sound");
    EXPECT_NEAR (parameterValue (2), 0.9f, 1.0e-6f);
    // One fade out and one fade in around the whole run, not one per file, and the user's name and
    // parameter 2 are back afterwards.
    EXPECT_EQ (processor->fadeOuts.load(), 1);
    EXPECT_EQ (processor->fadeIns.load(), 1);
    // The only desktop request is revealing the output folder once the resave is done.
    EXPECT_EQ (desktop.getRequests(), (std::vector<DesktopActionsRecorder::Request> { { DesktopActionsRecorder::Action::Reveal, output.getFullPathName() } }));
}

TEST_F (SettingsMenu, ResaveTellsTheUserAboutFilesItCouldNotWrite)
{
    setDevMode (true);
    auto menu = makeMenu();
    TemporaryDesktop desktopFolder (true);
    DesktopActionsRecorder desktop;
    writeSubPreset ("dark/three.xml", 2, 0.7f);
    writeSubPreset ("dark/four.xml", 2, 0.2f);
    // A folder in the way of the resaved file.
    const auto output = TemporaryDesktop::getResolvedFolder().getChildFile ("Resaved SubPresets - " + GROUP);
    // Creating the nested folder makes dark/three.xml a directory, so that file cannot be written
    // while four.xml still can.
    ASSERT_TRUE (output.getChildFile ("dark/three.xml/kept").createDirectory());

    pick (*menu, "Dev | Resave all subpresets");
    auto question = std::dynamic_pointer_cast<QXVIssues::YesNo> (issues().front());
    ASSERT_NE (question, nullptr);
    question->getButtonDescriptions()[0].run();
    pumpMessages (20);

    // One failed write does not stop the files after it.
    EXPECT_TRUE (output.getChildFile ("dark/four.xml").existsAsFile());
    const auto after = issues();
    const auto unwritten = std::find_if (after.begin(), after.end(), [] (const auto& issue) {
        auto notification = std::dynamic_pointer_cast<QXVIssues::Notification> (issue);
        return notification != nullptr && notification->getMessageToUser() == "Subpresets Not Written";
    });
    ASSERT_NE (unwritten, after.end()) << "a failed write is not reported as done";
    // The notification counts and names only the file that could not be written.
    EXPECT_EQ ((*unwritten)->getSubMessageToUser(), "1 subpreset could not be written to the desktop: three.xml.");
}

namespace
{
// Walks the desktop's components from the last index downward and returns the first visible one
// named "menu", which is how the open popup window is located.
juce::Component* findOpenMenu()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// Matches an open menu item by its accessibility title. Submenu titles appear without the trailing
// > that describe adds.
juce::AccessibilityHandler* openMenuItemHandler (const juce::String& text)
{
    if (auto* menu = findOpenMenu())
        for (auto* item : menu->getChildren())
            if (auto* handler = item->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return handler;
    return nullptr;
}

} // namespace

TEST_F (SettingsMenu, TheGearOpensTheMenuWithFreshTicksAndAppliesThePick)
{
    // The look-and-feel is set as the default for everything built below and cleared only after
    // the inner block has destroyed the window and panel.
    QXVLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    DesktopActionsRecorder desktop;
    // Fills both the test window and the composed sheet, so the centre-pixel check can tell menu
    // pixels from empty ones.
    const juce::Colour background { 0xFF131619 };
    {
        TestPanel panel (processor.get(), QXVEffectPanelType::FullTopBar);
        auto bar = std::make_unique<QXVEffectPanelPresetBar> (processor.get(), &panel, QXVFXGlobalOptionsConfig { true, true });
        // References are taken before the bar is moved into the panel. They stay valid because the
        // panel owns the bar from then on and lives until the end of the block.
        auto& gear = *bar->mSettingsButton;
        auto& menu = *bar->mSettingsMenu;
        panel.setPresetBar (std::move (bar));
        panel.setSize (746, 40);
        TestWindow window (panel, 746, 40, background);

        // The window is brought to the front and given keyboard focus, and messages are pumped so
        // the clicks below reach a shown window.
        window.peer().toFront (true);
        window.host().grabKeyboardFocus();
        pumpMessages (100);

        // Changed after the menu was built: the gear's opening shows it.
        settings().setSetting ("ENABLE_OPEN_GL", true);
        window.click (gear, gear.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 3000));
        pumpMessages (100);
        EXPECT_TRUE (tickedItems (menu.getMenu()).contains ("Enable OpenGL"));

        // The bar with the open menu below the gear, as the user sees them.
        auto* menuWindow = findOpenMenu();
        const auto origin = window.host().getScreenPosition();
        // Moves the menu's screen bounds into the host's coordinates so they can be compared with
        // the gear's position and drawn onto the sheet.
        const auto menuArea = menuWindow->getScreenBounds().translated (-origin.x, -origin.y);
        EXPECT_LT (std::abs (menuArea.getX() - gear.getBoundsInParent().getX()), 200) << "opened at the gear";
        menuWindow->setOpaque (false);
        const auto menuImage = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
        // At least the bar's 746 × 40, widened and heightened to reach the menu's far edges plus
        // an 8-pixel margin.
        juce::Image sheet (juce::Image::ARGB, juce::jmax (746, menuArea.getRight() + 8), juce::jmax (40, menuArea.getBottom() + 8), true);
        {
            juce::Graphics g (sheet);
            g.fillAll (background);
            g.drawImageAt (window.host().createComponentSnapshot (window.host().getLocalBounds(), true, 1.0f), 0, 0);
            g.drawImageAt (menuImage, menuArea.getX(), menuArea.getY());
        }
        writeSnapshot (sheet, "settings-menu");
        // 9 × 16 = 144 pixels: a lower bound on the menu's height.
        EXPECT_GT (menuArea.getHeight(), 9 * 16) << "nine entries and four separators";
        // The pixel at the menu's centre must differ from the background by more than the
        // tolerance of 8.
        EXPECT_TRUE (pixelDiffers (sheet, menuArea.getCentreX(), menuArea.getCentreY(), background, 8));

        for (const auto* text : { "Initialize preset", "Show user presets", "View manual", "Support", "Internal BPM", "Playback behavior",
                                  "Window size", "Frame rate", "Enable OpenGL" })
            EXPECT_NE (openMenuItemHandler (text), nullptr) << text;

        // Closing without a pick must trigger no action, which the empty list of desktop requests
        // confirms.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
        EXPECT_TRUE (desktop.getRequests().empty()) << "dismissed: nothing happens";

        // A pick runs its action once the menu has closed.
        window.mouse().wait (600);
        // A second opening, used to check that a pick made inside the real popup is applied.
        window.click (gear, gear.getLocalBounds().getCentre().toFloat());
        ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }, 3000));
        auto* showUserPresets = openMenuItemHandler ("Show user presets");
        ASSERT_NE (showUserPresets, nullptr);
        // Pressing through the accessibility handler picks the item as a user would. The action
        // runs after the menu closes, so the check waits for the request to appear.
        showUserPresets->getActions().invoke (juce::AccessibilityActionType::press);
        EXPECT_TRUE (waitUntil ([&] { return ! desktop.getRequests().empty(); }, eventWaitMilliseconds));
        EXPECT_EQ (desktop.getRequests(),
                   (std::vector<DesktopActionsRecorder::Request> {
                       { DesktopActionsRecorder::Action::Reveal, QXVFolderManager::getUserSubPresetsFolder (GROUP).getFullPathName() } }));
    }
    // Cleared after the inner block has destroyed everything that used the local look-and-feel,
    // before that object itself goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
