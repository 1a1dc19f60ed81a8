// The new-version card by clicks in the real editor, against a local web service: its changelog,
// "Ignore" and "Download" up to the install card.

#include "PopupFixture.h"
#include "frame/QXVFolderManager.h"
#include "online/LocalHttpServer.h"
#include "online/OnlineTestFixtures.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVUpdateCardHelpers.h"
#include "support/DesktopActionsRecorder.h"
#include "ui/toolkit/QXVButtonStyleHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"
#include "ui/views/QXVChangelogViewport.h"

#include <nlohmann/json.hpp>

using namespace orbitone::test;
using namespace QXVInterfaceDefines;

namespace
{
// Both paths are answered by the local server below; the version reply's download URL joins the
// server's base URL with PACKAGE_PATH, so the download request stays local as well.
const std::string LATEST_VERSION_PATH = "/api/v2/products/orbitone/versions/latest";
const std::string PACKAGE_PATH = "/downloads/orbitone.tar.gz";

// The web service of the test: version 1.3.0 with its changelog and installer.
struct LocalService
{
    // Members are built before the constructor body runs, so the server is already up when its
    // base URL is read below, and it is still up while the destructor resets the web service base.
    LocalHttpServer server;

    LocalService()
    {
        // Each test creates its processor only after this service, so the start-up check it waits
        // for asks this server and not the real one.
        setWebServiceBase (server.getBaseURL());
        // Emptied so that nothing a previous run left in the updates folder takes part in this
        // run's download.
        QXVFolderManager::getUpdatesFolder().deleteRecursively();
        // Six text lines, one of them blank: the tests expect more than five laid-out lines, which
        // the changelog reaches even if no line wraps.
        juce::String changelog ("1.3.0\n- Smoother shifting at high feedback\n- The LFO display follows the host tempo\n\n1.2.0\n- First release");
        const auto reply = nlohmann::json { { "version", "1.3.0" },
                                            { "changelog", changelog.toStdString() },
                                            { "download_url_linux", (server.getBaseURL() + juce::String (PACKAGE_PATH)).toStdString() } };
        // The reply carries the version, the changelog and the installer's URL as JSON fields;
        // only the Linux download URL is given.
        server.setReply (LATEST_VERSION_PATH, { 200, reply.dump() });
        // A 200 reply of 20002 bytes labelled application/gzip; the failed-download test replaces
        // it with a 404.
        server.setReply (PACKAGE_PATH, { 200, std::string ("\x1f\x8b") + std::string (20000, 'p'), 0, "application/gzip" });
    }
    // Clears the base again, so code that runs after the server is gone does not try to reach it.
    ~LocalService() { setWebServiceBase ({}); }
};

// True only when a card is shown and its issue's dynamic type is T; with no card shown the result
// is false.
template <typename T>
bool showsCardOf (PopupPlugin& plugin)
{
    auto* card = plugin.shownCard();
    return card != nullptr && dynamic_cast<const T*> (card->getIssue().get()) != nullptr;
}
} // namespace

TEST (VersionCard, IgnoreKeepsTheCardAndDownloadLeadsToTheInstallCard)
{
    LocalService service;
    DesktopActionsRecorder desktop;
    auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    auto* queue = dynamic_cast<QXVProcessorInterface*> (processor.get())->getActionableIssueManager();
    // The start-up check runs in the background, so the test polls the queue, with a timeout of
    // 10000, until a DownloadNewVersion issue appears.
    ASSERT_TRUE (waitUntil ([queue] { return ! queue->getIssuesOfType<QXVIssues::DownloadNewVersion>().empty(); }, 10000))
        << "the start-up check finds 1.3.0";

    // The popup may already be open on its own once an issue is queued; only otherwise is it
    // opened through the bell.
    PopupPlugin plugin (std::move (processor));
    if (! plugin.popup().isVisible())
        plugin.openWithBell();
    ASSERT_TRUE (showsCardOf<QXVIssues::DownloadNewVersion> (plugin));
    auto* card = plugin.shownCard();
    // The card's expected position and size in its parent; the pixel checks below are offsets from
    // the card's top-left corner in the main view.
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (163, 27, 420, 376));
    auto* changelog = card->getChangelogViewport();
    ASSERT_NE (changelog, nullptr);

    // The changelog as the check saved it, laid out at the first paint; "Download" under the mouse.
    auto* download = plugin.button (*card, "Download");
    ASSERT_NE (download, nullptr);
    // Pumping the message loop after the hover lets the hover state reach the button's paint
    // before the snapshot is rendered.
    plugin.mouse().hover (*download, { 20.0f, 20.0f });
    pumpMessages (20);
    const auto shot = renderComponent (plugin.editor());
    writeSnapshot (shot, "popup-version");
    // The changelog is laid out only at the first paint, so this line count is read after
    // renderComponent has drawn the editor.
    EXPECT_GT (changelog->getContent().mTextLayout.getNumLines(), 5);
    // The card's bounds in main-view coordinates, which the rendered shot uses; 210 is half the
    // card's 420-px width.
    const auto area = boundsInMainView (*card, plugin.mainView());
    // Samples a point 230 px into the card and 356 px down, inside the hovered Download button,
    // allowing a colour distance of 2.
    EXPECT_TRUE (pixelNear (shot, area.getX() + 20 + 210, area.getY() + 356, Colors::PURPS_200, 2)) << "hovered Download";
    EXPECT_TRUE (pixelNear (shot, area.getX() + 210, area.getY() + 2, Colors::MONO_500, 3)) << "backplate top";
    EXPECT_TRUE (pixelNear (shot, area.getX() + 209, area.getY() + 373, Colors::MONO_700, 3)) << "backplate bottom, between the buttons";
    // The top 30 px of the changelog must be brighter on average than 0.12, which an undrawn
    // heading would not reach.
    EXPECT_GT (meanBrightness (shot, boundsInMainView (*changelog, plugin.mainView()).withHeight (30)), 0.12f) << "the heading is drawn";

    // "Ignore": the popup hides, the card and the bell's badge stay.
    plugin.click (*plugin.button (*card, "Ignore"));
    // Ignore only hides the popup; the issue stays queued, so the bell keeps its badge and can
    // open the same card again.
    EXPECT_FALSE (plugin.popup().isVisible());
    EXPECT_EQ (queue->getIssuesOfType<QXVIssues::DownloadNewVersion>().size(), 1u);
    EXPECT_TRUE (queue->hasIssuesInQueue()) << "the bell shows its badge";
    if (auto* bell = plugin.findBell())
        bell->repaint();

    // "Download": the installer arrives and the install card shows, with the changelog.
    plugin.openWithBell();
    ASSERT_TRUE (showsCardOf<QXVIssues::DownloadNewVersion> (plugin));
    plugin.click (*plugin.button (*plugin.shownCard(), "Download"));
    // The download runs asynchronously; the test polls until the shown card belongs to an
    // InstallNewVersion issue.
    ASSERT_TRUE (waitUntil ([&plugin] { return showsCardOf<QXVIssues::InstallNewVersion> (plugin); }, 10000));
    // Once the install card is shown, the download issue has left the queue.
    EXPECT_TRUE (queue->getIssuesOfType<QXVIssues::DownloadNewVersion>().empty());
    auto* install = plugin.shownCard();
    EXPECT_EQ (plugin.button (*install, "Install") != nullptr, true);
    ASSERT_NE (install->getChangelogViewport(), nullptr);
    // Renders the editor so the install card's changelog gets its first paint and is laid out
    // before its lines are counted.
    renderComponent (plugin.editor());
    EXPECT_GT (install->getChangelogViewport()->getContent().mTextLayout.getNumLines(), 5);
    pumpMessages (20);
    // After the messages are pumped, the popup holds only the install card's panel.
    EXPECT_EQ (plugin.popup().getPanels().size(), 1) << "the download card is gone";
}

TEST (VersionCard, AFailedDownloadComesBackSayingWhatWentWrong)
{
    LocalService service;
    // Only the package is answered with 404; the version reply stays, so the start-up check still
    // finds 1.3.0 and the card still offers the download.
    service.server.setReply (PACKAGE_PATH, { 404, "gone", 0, "text/plain" });
    DesktopActionsRecorder desktop;
    auto processor = std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    auto* queue = dynamic_cast<QXVProcessorInterface*> (processor.get())->getActionableIssueManager();
    ASSERT_TRUE (waitUntil ([queue] { return ! queue->getIssuesOfType<QXVIssues::DownloadNewVersion>().empty(); }, 10000));

    PopupPlugin plugin (std::move (processor));
    if (! plugin.popup().isVisible())
        plugin.openWithBell();
    ASSERT_TRUE (showsCardOf<QXVIssues::DownloadNewVersion> (plugin));
    plugin.click (*plugin.button (*plugin.shownCard(), "Download"));

    const auto failed = QXVUpdateCardHelpers::downloadFailedText();
    // The failure does not replace the card: the same shown card's body changes to the
    // download-failed text, so the test polls for that body.
    ASSERT_TRUE (waitUntil ([&plugin, &failed] { auto* card = plugin.shownCard(); return card != nullptr && card->getBody() == failed; }, 10000));
    auto* card = plugin.shownCard();
    EXPECT_NE (plugin.button (*card, "Download"), nullptr) << "it can be tried again";
    writeSnapshot (renderComponent (plugin.editor()), "popup-download-failed");
    // A failed download makes no desktop request, so the recorder has captured none.
    EXPECT_TRUE (desktop.getRequests().empty());

    // A version card gives its body one line: every problem it may report fits it whole.
    const juce::Font font = Fonts::INTERTEXT_LG;
    // Every update message is measured in the body font, rounded up, against the card width less
    // 48; a 420-px card leaves 372 px.
    for (const auto& text : { QXVUpdateCardHelpers::serviceUnreachableText(), QXVUpdateCardHelpers::downloadFailedText(),
                              QXVUpdateCardHelpers::downloadTimedOutText(), QXVUpdateCardHelpers::noDiskSpaceText(),
                              QXVUpdateCardHelpers::downloadDamagedText(), QXVUpdateCardHelpers::installerUnusableText(),
                              QXVUpdateCardHelpers::launchFailedText() })
        EXPECT_LE (std::ceil (QXVButtonStyleHelpers::getStringBounds (font, text).getWidth()), (float) (card->getWidth() - 48)) << text;
}
