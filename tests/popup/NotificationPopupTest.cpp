// The notification popup in the real editor, driven with the mouse through the window: the fallback
// card, the cards of queued notifications with their buttons and navigator, the card layout, the
// body's font by width, the dim that swallows clicks, the keyboard focus and the broadcast that
// hides every floating panel.

#include "PopupFixture.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "online/LocalHttpServer.h"
#include "online/OnlineTestFixtures.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVDownloadUpdateJob.h"
#include "online/QXVNoDiskAccess.h"
#include "online/QXVNotification.h"
#include "support/DesktopActionsRecorder.h"
#include "support/HeldDownloadJob.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVChangelogViewport.h"

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
// A button action returning true counts as answering the notification; the card and its
// notification then go.
bool alwaysAnswered() { return true; }

// "Keep" returns false and leaves the card in place; "Done" answers the notification.
std::shared_ptr<ScriptedIssue> twoButtonIssue (QXVProcessorInterface* processor, const juce::String& title)
{
    return std::make_shared<ScriptedIssue> (processor, title, std::vector<ScriptedIssue::Button> { { "Keep", [] { return false; } }, { "Done", alwaysAnswered } });
}

// An update check that stays queued or running until the test releases it.
class HeldCheckJob : public QXVCheckForUpdateJob
{
public:
    explicit HeldCheckJob (QXVProcessorInterface* processor) : QXVCheckForUpdateJob (processor) {}

    // Signals that it has started, then waits for release or for eventWaitMilliseconds, whichever
    // comes first. It reports finished either way, so a test that never releases it still ends.
    JobStatus runJob() override
    {
        started.signal();
        release.wait (eventWaitMilliseconds);
        return jobHasFinished;
    }

    // started tells the test that the job is running; release lets it finish.
    juce::WaitableEvent started, release;
};

// Darker than the backplate beside it: a dot of the band.
bool isDot (const juce::Image& image, int x, int y) { return meanBrightness (image, { x, y, 2, 2 }) + 0.08f < meanBrightness (image, { x + 2, y, 2, 2 }); }
} // namespace

// The popup, opened with no notification queued, shows the fallback card.
TEST (NotificationPopup, TheFallbackCardOnAnEmptyQueue)
{
    PopupPlugin plugin;
    auto& popup = plugin.popup();
    ASSERT_EQ (plugin.issues().getNumIssues(), 0);
    EXPECT_FALSE (popup.isVisible());
    // The editor as drawn before the popup opens, the base for the dim checks below.
    const auto before = renderComponent (plugin.editor());

    // openWithBell opens the popup whether or not the editor shows the bell. When there is no
    // bell, the line below notes that the messages were posted instead.
    plugin.openWithBell();
    if (plugin.findBell() == nullptr)
        std::cout << "[          ] the editor shows no bell yet: opened with the messages the bell posts\n";
    ASSERT_TRUE (popup.isShowing());
    auto* card = plugin.shownCard();
    ASSERT_EQ (card, &popup.getFallbackPanel());
    const auto bounds = boundsInMainView (*card, plugin.mainView());
    // Centred in 746 x 431: (746 - 332) / 2 = 207 and (431 - 340) / 2 = 45.5, drawn at 45.
    EXPECT_EQ (bounds, juce::Rectangle<int> (207, 45, 332, 340)) << "centred in the 746 x 431 view";
    EXPECT_EQ (card->getTitle(), "Orbitone v1.2.0");
    // No service is configured, so the start-up check could not ask one.
    ASSERT_TRUE (waitUntil ([&] { return card->getBody() != "Checking for updates..."; }, eventWaitMilliseconds));
    EXPECT_EQ (card->getBody(), "The update service could not be reached.");
    EXPECT_EQ (card->getPrompt(), "");
    ASSERT_EQ (card->getButtons().size(), 1);
    EXPECT_EQ (card->getButtons()[0]->getButtonText(), "Close");
    // The single button spans the card with 1 px at each side (1 + 330 + 1 = 332) and ends at 339,
    // 1 px above the card's bottom.
    EXPECT_EQ (card->getButtons()[0]->getBounds(), juce::Rectangle<int> (1, 300, 330, 39));

    // Hovered "Close", the dim over the editor, the backplate's gradient and the dotted band.
    auto& close = *card->getButtons()[0];
    plugin.mouse().hover (close, { 20.0f, 20.0f });
    pumpMessages (20);
    const auto shot = renderComponent (plugin.editor());
    writeSnapshot (shot, "popup-fallback");
    // The dim is MONO_900 at alpha 0x80 laid over the editor as drawn before the popup opened.
    EXPECT_TRUE (pixelNear (shot, 60, 400, before.getPixelAt (60, 400).overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 0x80)), 2)) << "dim";
    EXPECT_TRUE (pixelNear (shot, 40, 200, before.getPixelAt (40, 200).overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 0x80)), 2)) << "dim";
    EXPECT_TRUE (pixelNear (shot, bounds.getX() + 20, bounds.getY() + 2, Colors::MONO_500, 3)) << "backplate top";
    // The backplate runs from MONO_500 at the top to MONO_700 at the bottom, so row 296 is 296 /
    // 340 of the way.
    EXPECT_TRUE (pixelNear (shot, bounds.getX() + 20, bounds.getY() + 296, Colors::MONO_500.interpolatedWith (Colors::MONO_700, 296.0f / 340.0f), 3));
    EXPECT_TRUE (pixelNear (shot, bounds.getX() + 12, bounds.getY() + 320, Colors::PURPS_200, 2)) << "hovered button";
    // Dots sit 4 px apart from 128 px inside the card. The 19th column is at 128 + 72 and there is
    // none at 128 + 76. The four rows run from 228 to 240, with none at 224 or 244.
    for (const int row : { 228, 232, 236, 240 })
    {
        EXPECT_TRUE (isDot (shot, bounds.getX() + 128, bounds.getY() + row)) << "first column, row " << row;
        EXPECT_TRUE (isDot (shot, bounds.getX() + 128 + 4 * 18, bounds.getY() + row)) << "19th column, row " << row;
        EXPECT_FALSE (isDot (shot, bounds.getX() + 128 + 4 * 19, bounds.getY() + row)) << "no 20th column";
    }
    EXPECT_FALSE (isDot (shot, bounds.getX() + 128, bounds.getY() + 244)) << "no fifth row";
    EXPECT_FALSE (isDot (shot, bounds.getX() + 128, bounds.getY() + 224)) << "nothing above";

    // While a held job waits in its pool and while it runs, the card says so; once it ends, the
    // card goes back to what it said.
    const auto bodyWhileHeld = [&] (auto job, const juce::String& whileHeld) {
        plugin.processor().getThreadPoolManagerInterface()->processJob (job, {}, {});
        EXPECT_EQ (card->getBody(), whileHeld) << "queued";
        ASSERT_TRUE (job->started.wait (eventWaitMilliseconds));
        EXPECT_EQ (card->getBody(), whileHeld) << "running";
        job->release.signal();
        ASSERT_TRUE (waitUntil ([&] { return card->getBody() == "The update service could not be reached."; }, eventWaitMilliseconds));
    };
    // A held download and a held check each give their own busy text.
    bodyWhileHeld (std::make_shared<HeldDownloadJob> (&plugin.processor()), "Downloading update...");
    bodyWhileHeld (std::make_shared<HeldCheckJob> (&plugin.processor()), "Checking for updates...");

    // A click on "Close" hides the popup.
    plugin.click (close);
    EXPECT_FALSE (popup.isVisible()) << "\"Close\" hides the popup";
}

TEST (NotificationPopup, TheFallbackCardSaysUpToDateOnlyWhenTheServiceSaidSo)
{
    // Only the latest-version path gets a reply, and the version it gives matches the plugin's own
    // 1.2.0.
    LocalHttpServer service;
    SilentServer silent;
    // The reply gives 1.2.0, the same version the fallback title shows, which is what makes "up to
    // date" the expected answer.
    service.setReply ("/api/v2/products/orbitone/versions/latest", { 200, R"({"version":"1.2.0","changelog":"x"})" });
    struct Case
    {
        juce::String base;
        juce::String body;
    };
    // A silent service is waited for until the check's own deadline (the card says it is checking
    // meanwhile: TheFallbackCardOnAnEmptyQueue holds a check to see it, as a busy machine can spend
    // the whole deadline before the card is looked at); then it could not be reached.
    const Case cases[] = {
        { service.getBaseURL(), "You're up to date!" },
        { "http://127.0.0.1:" + juce::String (findClosedPort()), "The update service could not be reached." },
        { silent.getBaseURL(), "The update service could not be reached." },
    };
    for (const auto& c : cases)
    {
        // Set before the plugin is built, because the start-up check reads it.
        setWebServiceBase (c.base);
        PopupPlugin plugin;
        plugin.openWithBell();
        auto* card = plugin.shownCard();
        ASSERT_EQ (card, &plugin.popup().getFallbackPanel()) << c.base;
        // The failure message includes the body the card actually showed.
        EXPECT_TRUE (waitUntil ([&] { return card->getBody() == c.body; }, eventWaitMilliseconds)) << c.base << ": " << card->getBody();
    }
    // A connection reached the silent server, so its case ended on the check's deadline and not on
    // a refused connection.
    EXPECT_TRUE (waitUntil ([&] { return silent.getNumConnections() > 0; }, eventWaitMilliseconds)) << "the check asked the silent service";
    // Clears the base so later tests start with no service configured.
    setWebServiceBase ({});
}

TEST (NotificationPopup, TheNavigatorStepsThroughTheQueueAndWraps)
{
    PopupPlugin plugin;
    auto* processor = &plugin.processor();
    auto first = twoButtonIssue (processor, "First");
    plugin.issues().addActionableIssue (first, true, true);
    pumpMessages (10);
    ASSERT_TRUE (plugin.popup().isShowing());
    auto* card = plugin.shownCard();
    ASSERT_NE (card, nullptr);
    ASSERT_EQ (card->getIssue(), first);
    renderComponent (plugin.editor());
    // With one notification queued, neither arrow shows.
    EXPECT_FALSE (card->getIssueNavigator().getPreviousButton().isVisible()) << "one card: no arrows";
    EXPECT_FALSE (card->getIssueNavigator().getNextButton().isVisible());
    const auto lone = renderComponent (card->getIssueNavigator());
    // The lone navigator draws nothing at all: every pixel matches a cleared transparent image.
    EXPECT_EQ (countDifferingPixels (lone, juce::Image (juce::Image::ARGB, lone.getWidth(), lone.getHeight(), true), 0), 0) << "and no text";

    auto second = twoButtonIssue (processor, "Second");
    auto third = twoButtonIssue (processor, "Third");
    plugin.issues().addActionableIssue (third, false, true);
    plugin.issues().addActionableIssue (second, false, true);
    plugin.issues().setActiveIssue (second);
    pumpMessages (10);
    // Together with the steps below, this gives the queue order first, second, third, with second
    // at position 2, which is why the navigator reads "2/3".
    ASSERT_EQ (plugin.issues().getActiveIssuePosition(), 2);
    card = plugin.shownCard();
    ASSERT_EQ (card->getIssue(), second);

    // "2/3" as the navigator draws it, between its arrows.
    auto& navigator = card->getIssueNavigator();
    const auto drawn = renderComponent (navigator);
    EXPECT_TRUE (navigator.getPreviousButton().isVisible());
    juce::Image expected (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.setColour (Colors::MONO_100);
        g.setFont (Fonts::INTERTEXT_SM);
        // The reference text is drawn where the navigator puts it, between its arrows. Only the
        // inner 22 x 16 area is compared, with a tolerance of 8.
        g.drawText ("2/3", 6, 0, 27, navigator.getHeight(), juce::Justification::centred, true);
    }
    EXPECT_EQ (countDifferingPixels (drawn.getClippedImage ({ 8, 0, 22, 16 }), expected.getClippedImage ({ 8, 0, 22, 16 }), 8), 0);
    const auto three = renderComponent (plugin.editor());
    writeSnapshot (three, "popup-three");
    const auto area = boundsInMainView (*card, plugin.mainView());
    EXPECT_TRUE (pixelNear (three, area.getX() + 165, area.getY() + 337, Colors::MONO_700, 3)) << "backplate bottom, between the buttons";
    EXPECT_TRUE (pixelNear (three, area.getX() + 60, area.getY() + 320, Colors::MONO_900, 2)) << "a button at rest";

    // Left from the second, left from the first wraps to the third, right from the third to the first.
    const std::pair<bool, std::shared_ptr<ScriptedIssue>> steps[] { { true, first }, { true, third }, { false, first } };
    for (const auto& [left, expectedActive] : steps)
    {
        // The card is looked up again on each step, because a click shows another card.
        auto& nav = plugin.shownCard()->getIssueNavigator();
        plugin.click (left ? nav.getPreviousButton() : nav.getNextButton());
        EXPECT_EQ (plugin.issues().getActiveIssue(), expectedActive);
        ASSERT_NE (plugin.shownCard(), nullptr);
        EXPECT_EQ (plugin.shownCard()->getIssue(), expectedActive) << "its card shows";
        // Each card shown by navigation takes the keyboard focus.
        EXPECT_TRUE (plugin.shownCard()->hasKeyboardFocus (false)) << "and takes the keyboard focus";
    }
    EXPECT_EQ (plugin.issues().getNumIssues(), 3);
}

TEST (NotificationPopup, ButtonResultsDecideWhetherTheCardGoes)
{
    PopupPlugin plugin;
    auto* processor = &plugin.processor();
    int runs = 0;
    // Counts the runs of "Keep" and returns false, so the card stays.
    auto counted = [&runs] { ++runs; return false; };
    auto first = std::make_shared<ScriptedIssue> (
        processor, "First",
        std::vector<ScriptedIssue::Button> { { "Keep", counted }, { "Empty", nullptr }, { "Done", alwaysAnswered } });
    auto second = twoButtonIssue (processor, "Second");
    // Queued this way, first is the card shown, as the next assertion checks.
    plugin.issues().addActionableIssue (second, false, true);
    plugin.issues().addActionableIssue (first, true, true);
    pumpMessages (10);
    ASSERT_EQ (plugin.shownCard()->getIssue(), first);
    auto* firstCard = plugin.shownCard();

    // A false result and an empty action keep card and notification.
    for (const char* label : { "Keep", "Empty" })
    {
        plugin.click (*plugin.button (*firstCard, label));
        EXPECT_TRUE (plugin.issues().containsIssue (first)) << label;
        EXPECT_EQ (plugin.shownCard(), firstCard) << label;
        EXPECT_TRUE (plugin.popup().isVisible()) << label;
    }
    // Only "Keep" ran the counter. The "Empty" button, which has no action, was clicked without
    // running anything.
    EXPECT_EQ (runs, 1);

    // A true result: the notification goes and the next card shows at once; the clicked card,
    // whose button is still handling the press, is destroyed at the next update.
    auto& done = *plugin.button (*firstCard, "Done");
    // Only pressed here; the release comes below. This lets the state be checked while the click
    // is still being handled.
    plugin.mouse().press (done, done.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (plugin.issues().containsIssue (first));
    // The answered card is hidden but still exists until the click is over.
    EXPECT_EQ (plugin.popup().findPanelFor (first.get()), firstCard) << "still alive inside the click";
    EXPECT_FALSE (firstCard->isVisible());
    ASSERT_NE (plugin.shownCard(), nullptr);
    EXPECT_EQ (plugin.shownCard()->getIssue(), second);
    // Releasing and pumping messages lets the next update destroy the answered card.
    plugin.mouse().release (done, done.getLocalBounds().getCentre().toFloat());
    pumpMessages (20);
    EXPECT_EQ (plugin.popup().findPanelFor (first.get()), nullptr) << "gone after the click";
    EXPECT_EQ (plugin.popup().getPanels().size(), 1);

    // The last one answered: the popup hides.
    plugin.click (*plugin.button (*plugin.shownCard(), "Done"));
    // The last notification answered leaves nothing queued, and the popup hides.
    EXPECT_FALSE (plugin.popup().isVisible());
    EXPECT_EQ (plugin.issues().getNumIssues(), 0);
    pumpMessages (20);
    // Its card is destroyed only once the messages have been pumped.
    EXPECT_EQ (plugin.popup().getPanels().size(), 0);
}

TEST (NotificationPopup, CardLayout)
{
    PopupPlugin plugin;
    auto* processor = &plugin.processor();
    auto notice = twoButtonIssue (processor, "Notice");
    auto version = std::make_shared<QXVIssues::DownloadNewVersion> (processor, "7.7.7", false);
    plugin.issues().addActionableIssue (notice, true, true);
    plugin.issues().addActionableIssue (version, false, true);
    pumpMessages (10);
    auto& popup = plugin.popup();
    auto* noticeCard = popup.findPanelFor (notice.get());
    auto* versionCard = popup.findPanelFor (version.get());
    ASSERT_NE (noticeCard, nullptr);
    ASSERT_NE (versionCard, nullptr);
    // Only the version card has a changelog.
    ASSERT_NE (versionCard->getChangelogViewport(), nullptr);
    EXPECT_EQ (noticeCard->getChangelogViewport(), nullptr);

    using R = juce::Rectangle<int>;
    struct Row
    {
        const char* what;
        juce::Component* component;
        R bounds;
    };
    const auto check = [] (const std::vector<Row>& rows, const char* setting)
    {
        for (const auto& row : rows)
            EXPECT_EQ (row.component->getBounds(), row.bounds) << row.what << " " << setting;
    };

    using Rows = std::vector<Row>;
    // Two buttons of 164 with 1 px edges and a 2 px gap fill 332 (1 + 164 + 2 + 164 + 1), and the
    // version card's 208s fill 420 the same way. Each close cross sits 30 px in from the right
    // edge. The version card is centred: (746 - 420) / 2 = 163 and (431 - 376) / 2 = 27.5, drawn
    // at 27.
    check (Rows { { "two-button card", noticeCard, R (207, 45, 332, 340) },
             { "first button", noticeCard->getButtons()[0], R (1, 300, 164, 39) },
             { "second button", noticeCard->getButtons()[1], R (167, 300, 164, 39) },
             { "close cross", &noticeCard->getCloseButton(), R (302, 10, 20, 20) },
             { "navigator", &noticeCard->getIssueNavigator(), R (8, 4, 39, 16) },
             { "left arrow", &noticeCard->getIssueNavigator().getPreviousButton(), R (0, 3, 7, 11) },
             { "right arrow", &noticeCard->getIssueNavigator().getNextButton(), R (31, 3, 7, 11) },
             { "version card", versionCard, R (163, 27, 420, 376) },
             { "changelog", versionCard->getChangelogViewport(), R (8, 164, 404, 165) },
             { "Ignore", versionCard->getButtons()[0], R (1, 336, 208, 39) },
             { "Download", versionCard->getButtons()[1], R (211, 336, 208, 39) },
             { "version close cross", &versionCard->getCloseButton(), R (390, 10, 20, 20) } },
           "in the 431-high editor");

    // With a 433-high popup, the version card becomes 440 high at (433 - 440) / 2 = -3.5, drawn at
    // -4. Its Download button sits 40 px above its bottom edge. The fallback card moves to (433 -
    // 340) / 2 = 46.5, drawn at 46.
    popup.setBounds (0, 0, 746, 433);
    check (Rows { { "version card", versionCard, R (163, -4, 420, 440) },
             { "changelog", versionCard->getChangelogViewport(), R (8, 170, 404, 214) },
             { "Download", versionCard->getButtons()[1], R (211, 400, 208, 39) },
             { "fallback", &popup.getFallbackPanel(), R (207, 46, 332, 340) } },
           "in a 433-high view");
    // Laying out the main view again gives the popup back its own size, and the version card its
    // 376 height.
    plugin.mainView().resized();
    EXPECT_EQ (versionCard->getHeight(), 376);
}

TEST (NotificationPopup, TheBodyFallsBackToSmallerFontsByWidth)
{
    PopupPlugin plugin;
    const float base = juce::Font (Fonts::INTERTEXT_BASE).getHeight();
    const float small = juce::Font (Fonts::INTERTEXT_SM).getHeight();
    const float smallest = juce::Font (Fonts::INTERTEXT_XSM).getHeight();

    // Texts just wider than the body at one size and narrower at the next.
    const auto widthIn = [] (const QXVEmbeddedFont& font, const juce::String& text)
    { return juce::Font (font).getStringWidthFloat (text); };
    juce::String forSmall, forSmallest;
    // The phrase grows by one word while it still fits in 284 at the small size. The last phrase
    // kept is the longest one too wide at the base size, so it needs the small font exactly.
    for (juce::String text = "word"; widthIn (Fonts::INTERTEXT_SM, text) <= 284.0f; text << " word")
        if (widthIn (Fonts::INTERTEXT_BASE, text) > 284.0f)
            forSmall = text;
    ASSERT_TRUE (forSmall.isNotEmpty());
    // The added words push the phrase past 284 even at the small size.
    forSmallest = forSmall + " and then a good deal more";

    const std::tuple<const char*, juce::String, float> cases[] { { "fits", "Version 1.3.0 is ready to download.", base },
                                                                 { "too wide for 12 pt", forSmall, small },
                                                                 { "too wide for 10 pt", forSmallest, smallest } };
    for (const auto& [name, text, height] : cases)
        EXPECT_EQ (Card::chooseBodyFont (text, 284).getHeight(), height) << name;

    // An 8-pt body that needs several lines is wrapped inside the body's area.
    juce::String long_ = forSmallest;
    for (int i = 0; i < 6; ++i)
        long_ << " " << forSmall;
    auto issue = std::make_shared<ScriptedIssue> (&plugin.processor(), "Long", std::vector<ScriptedIssue::Button> { { "OK", alwaysAnswered } }, long_);
    plugin.issues().addActionableIssue (issue, true, true);
    pumpMessages (10);
    auto* card = plugin.shownCard();
    ASSERT_EQ (card->getIssue(), issue);
    const auto shot = renderComponent (*card);
    // The backplate's colour 60% of the way down, the ground against which ink is looked for.
    const auto plain = Colors::MONO_500.interpolatedWith (Colors::MONO_700, 0.6f);
    int inkRows = 0;
    // Rows 172 to 219 are scanned across x 24 to 307. A row counts once when any pixel differs
    // from the ground by more than 60, and more than 20 of the 48 rows means several lines.
    for (int y = 172; y < 220; ++y)
        for (int x = 24; x < 308; ++x)
            if (colourDistance (shot.getPixelAt (x, y), plain) > 60)
            {
                ++inkRows;
                break;
            }
    EXPECT_GT (inkRows, 20) << "several lines of text";
}

TEST (NotificationPopup, TheDimTakesClicksAndTheCardTakesTheFocus)
{
    PopupPlugin plugin;
    auto notice = twoButtonIssue (&plugin.processor(), "Notice");
    plugin.issues().addActionableIssue (notice, true, true);
    pumpMessages (10);
    ASSERT_TRUE (plugin.popup().isShowing());
    auto* card = plugin.shownCard();
    ASSERT_EQ (card->getIssue(), notice);
    EXPECT_TRUE (card->hasKeyboardFocus (false)) << "the active card takes the keyboard focus";

    // A knob outside the card: a drag over it through the dim neither moves it nor closes the popup.
    auto& mainView = plugin.mainView();
    // Widened by 4 px, so the knob chosen lies clearly apart from the card.
    const auto cardArea = boundsInMainView (*card, mainView).expanded (4);
    juce::Slider* knob = nullptr;
    // Recursive search for the first showing slider that lies outside the card area.
    std::function<void (juce::Component&)> search = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            auto* slider = dynamic_cast<juce::Slider*> (child);
            if (knob == nullptr && slider != nullptr && slider->isShowing() && ! cardArea.intersects (boundsInMainView (*slider, mainView)))
                knob = slider;
            search (*child);
        }
    };
    search (*mainView.getEffectView());
    // While the effect view shows no control outside the card, a knob of the same kind stands there.
    juce::Slider standIn (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    if (knob == nullptr)
    {
        standIn.setRange (0.0, 1.0);
        standIn.setValue (0.5);
        standIn.setBounds (30, 150, 60, 60);
        mainView.getEffectView()->addAndMakeVisible (standIn);
        knob = &standIn;
    }
    const auto value = knob->getValue();
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    // An upward drag of 60 px, followed by a click, is what would move a rotary knob.
    plugin.mouse().drag (*knob, centre, centre - juce::Point<float> (0.0f, 60.0f));
    plugin.mouse().click (*knob, centre);
    pumpMessages (20);
    EXPECT_EQ (knob->getValue(), value);
    EXPECT_TRUE (plugin.popup().isVisible());
    // At the knob's centre the popup itself is the component hit, so the dim receives the mouse.
    EXPECT_EQ (mainView.getComponentAt (boundsInMainView (*knob, mainView).getCentre()), &plugin.popup());

    // The broadcast that hides every floating panel hides it and leaves the queue alone.
    plugin.post ("HIDE_ALL_FLOATING_PANELS");
    EXPECT_FALSE (plugin.popup().isVisible());
    EXPECT_TRUE (plugin.issues().containsIssue (notice));
    EXPECT_EQ (plugin.popup().getPanels().size(), 1);
    plugin.mouse().drag (*knob, centre, centre - juce::Point<float> (0.0f, 60.0f));
    pumpMessages (20);
    // The same drag now reaches the knob, which shows the earlier drag was stopped by the dim
    // alone.
    EXPECT_NE (knob->getValue(), value) << "without the popup the same drag reaches the knob";
    mainView.getEffectView()->removeChildComponent (&standIn);

    // The close cross hides it too, and keeps the notification.
    plugin.openWithBell();
    ASSERT_TRUE (plugin.popup().isShowing());
    plugin.click (plugin.shownCard()->getCloseButton());
    EXPECT_FALSE (plugin.popup().isVisible());
    EXPECT_TRUE (plugin.issues().containsIssue (notice));
}

TEST (NotificationPopup, AnUnusableSupportRootOpensOnTheMissingFolderCard)
{
    // A plain file sits under the config home where a folder is expected, so the support root
    // cannot be used.
    const auto configHome = getTemporaryHome().getChildFile ("root-is-a-file");
    ASSERT_TRUE (configHome.createDirectory());
    ASSERT_TRUE (configHome.getChildFile ("Corvexa").replaceWithText ("not a folder"));
    // Saved so the variable can be set back after the plugin below is gone.
    const juce::String previous = std::getenv ("XDG_CONFIG_HOME");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    {
        // Captures the desktop requests that are checked below.
        DesktopActionsRecorder desktop;
        PopupPlugin plugin;
        ASSERT_TRUE (plugin.popup().isShowing()) << "shown as the editor opens";
        auto* card = plugin.shownCard();
        ASSERT_NE (card, nullptr);
        ASSERT_NE (dynamic_cast<QXVIssues::NoDiskAccess*> (card->getIssue().get()), nullptr);
        EXPECT_EQ (card->getTitle(), "Missing support directory");
        EXPECT_EQ (card->getBody(), "The required support directory is unavailable.");
        EXPECT_EQ (card->getPrompt(), "Please quit and re-install the plugin to resolve the issue.");
        renderComponent (plugin.editor());
        // This card shows no close cross and no navigator, so it cannot be dismissed.
        EXPECT_FALSE (card->getCloseButton().isVisible());
        EXPECT_FALSE (card->getIssueNavigator().isVisible());
        ASSERT_EQ (card->getButtons().size(), 1);

        // The button asks the desktop to open one link and leaves the card and its notification in
        // place.
        plugin.click (*plugin.button (*card, "Download installer"));
        EXPECT_EQ (desktop.getRequests(),
                   std::vector<DesktopActionsRecorder::Request> ({ { DesktopActionsRecorder::Action::OpenUrl, "https://www.corvexa.invalid/account/products" } }));
        EXPECT_TRUE (plugin.popup().isVisible()) << "the card stays";
        EXPECT_EQ (plugin.shownCard(), card);
        EXPECT_EQ (plugin.issues().getNumIssues(), 1);
    }
    ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
}
