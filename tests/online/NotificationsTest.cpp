/*
 * Tests the issue cards shown to the user: each kind's title, body, prompt, identity string,
 * flags, buttons and icon, how the queue folds cards with the same identity, what each button
 * returns and which desktop action it records, and how a disk-permissions card picks the path it
 * names and reveals. The IssueTestProcessor supplies the processor pointer every card takes and
 * the queue that cards are added to. The DesktopActionsRecorder captures URL opens and folder
 * reveals, so the tests can compare them. Buttons are reached only through getButtonDescriptions,
 * by the two helpers below.
 */
#include "IssueTestProcessor.h"
#include "support/DesktopActionsRecorder.h"
#include "support/TestEnvironment.h"

#include "frame/QXVVersionHelpers.h"
#include "online/QXVIssues.h"

#include <gtest/gtest.h>

using namespace orbitone::test;
using Request = DesktopActionsRecorder::Request;
using Action = DesktopActionsRecorder::Action;

namespace
{
// Collects the button texts in display order, so a case can compare them with an expected vector
// in one check.
std::vector<juce::String> labelsOf (const QXVIssues::IssueBase& issue)
{
    std::vector<juce::String> labels;
    for (const auto& button : issue.getButtonDescriptions())
        labels.push_back (button.text);
    return labels;
}

// Uses at(), so an index past the last button throws and fails the test instead of reading out of
// range. The returned value is the button's run() result: in these tests true means the card
// closes, and false means it stays.
bool clickButton (const QXVIssues::IssueBase& issue, size_t index) { return issue.getButtonDescriptions().at (index).run(); }

// One bell icon, fetched once, serves as both the constructor argument and the expected panel icon
// in the tests below.
const QXVIssues::IconData bell = QXVIssueIcons::getBellIcon();
} // namespace

TEST (Notifications, EveryKindHasItsTextsIdentityFlagsAndButtons)
{
    IssueTestProcessor processor;
    const auto home = getTemporaryHome().getFullPathName();

    struct Case
    {
        std::shared_ptr<QXVIssues::IssueBase> issue;
        juce::String title, body, prompt;
        // The identity the queue compares. For most kinds it is the title and body joined with no
        // separator, so "A" and "B" give "AB", and the prompt is left out. NoDiskAccess uses a
        // fixed string instead.
        std::string identity;
        bool unskippable;
        std::vector<juce::String> labels;
        QXVIssues::IconData icon;
    };

    const auto urgent = QXVIssueIcons::getUrgentIcon();
    // The Notification and YesNo cards are built with a bell icon and report it back. The built-in
    // kinds always show the urgent icon.
    const std::vector<Case> cases = {
        { std::make_shared<QXVIssues::ConnectionFailed> (&processor), "Connection failed", "Please check your internet connection.", "",
          "Connection failedPlease check your internet connection.", false, { "Dismiss" }, urgent },
        { std::make_shared<QXVIssues::MaintenanceMode> (&processor), "Maintenance Mode",
          "We're in maintenance mode, please try again later.", "", "Maintenance ModeWe're in maintenance mode, please try again later.",
          false, { "Dismiss" }, urgent },
        { std::make_shared<QXVIssues::Notification> (&processor, "A", "B", "C", bell), "A", "B", "C", "AB", true, { "Dismiss" }, bell },
        { std::make_shared<QXVIssues::YesNo> (&processor, "Q", "Sure?", "Go on?", [] {}, nullptr, "Yes", "No", bell), "Q", "Sure?", "Go on?",
          "QSure?", true, { "Yes", "No" }, bell },
        { std::make_shared<QXVIssues::DiskPermissionsFailed> (&processor, getTemporaryHome()), "Incorrect folder permissions",
          "Please create or add write access permissions to:\n" + home, "What would you like to do?",
          ("Incorrect folder permissionsPlease create or add write access permissions to:\n" + home).toStdString(), false,
          { "Dismiss", "Reveal folder" }, urgent },
        { std::make_shared<QXVIssues::NoDiskAccess> (&processor), "Missing support directory", "The required support directory is unavailable.",
          "Please quit and re-install the plugin to resolve the issue.", "NO_DISK_ACCESS", true, { "Download installer" }, urgent },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the case's title, so the failing kind can be found in the
        // output.
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.issue->getMessageToUser(), c.title);
        EXPECT_EQ (c.issue->getSubMessageToUser(), c.body);
        EXPECT_EQ (c.issue->getPromptToUser(), c.prompt);
        EXPECT_EQ (c.issue->getUniqueHashableString(), c.identity);
        EXPECT_EQ (c.issue->isUnskippable(), c.unskippable);
        EXPECT_TRUE (c.issue->shouldShowOnEditorConstruction());
        EXPECT_FALSE (c.issue->hasChangelog());
        EXPECT_EQ (labelsOf (*c.issue), c.labels);
        EXPECT_EQ (c.issue->getPanelIconData(), c.icon);
        // Every kind in the list reports an identity hash of zero, so the identity string is what
        // tells cards apart.
        EXPECT_EQ (c.issue->getIdentityHash(), 0u);
    }

    // The icons are SVG text of the length they claim.
    for (const auto& icon : { urgent, bell })
    {
        // The icon data is a pointer and a byte count. Building the string from exactly that many
        // bytes makes a wrong count show up in the endsWith check.
        const juce::String text (icon.first, (size_t) icon.second);
        EXPECT_TRUE (text.startsWith ("<svg") && text.endsWith ("</svg>")) << text;
        // Parsing as XML also shows the SVG text is well formed, not just correctly bracketed.
        EXPECT_NE (juce::parseXML (text), nullptr);
    }
}

TEST (Notifications, TwinsShareTitleAndBodyWhateverTheirKindPromptOrIcon)
{
    IssueTestProcessor processor;
    auto& queue = processor.queue;
    // All four cards below end up with the identity "AB". The fourth gets it from title "AB" with
    // an empty body, because nothing separates title from body. The prompt, icon and kind make no
    // difference, so only the first card stays.
    queue.addActionableIssue (std::make_shared<QXVIssues::Notification> (&processor, "A", "B", "C", bell), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::Notification> (&processor, "A", "B", "other", QXVIssueIcons::getUrgentIcon()), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::YesNo> (&processor, "A", "B", "", [] {}, nullptr, "Yes", "No", bell), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::Notification> (&processor, "AB", "", "", bell), true, true);
    EXPECT_EQ (queue.getNumIssues(), 1);

    // Each pair of same-kind built-in cards folds into one card. The count becomes the earlier
    // card plus one NoDiskAccess plus one ConnectionFailed, which is 3.
    queue.addActionableIssue (std::make_shared<QXVIssues::NoDiskAccess> (&processor), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::NoDiskAccess> (&processor), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::ConnectionFailed> (&processor), true, true);
    queue.addActionableIssue (std::make_shared<QXVIssues::ConnectionFailed> (&processor), true, true);
    EXPECT_EQ (queue.getNumIssues(), 3);
}

TEST (Notifications, ButtonResultsAndActions)
{
    // Created first, so it captures every desktop action the cards below ask for.
    DesktopActionsRecorder recorder;
    IssueTestProcessor processor;

    // A single Dismiss button closes the card.
    EXPECT_TRUE (clickButton (QXVIssues::Notification (&processor, "A", "B", "", bell), 0));
    EXPECT_TRUE (clickButton (QXVIssues::ConnectionFailed (&processor), 0));
    EXPECT_TRUE (clickButton (QXVIssues::MaintenanceMode (&processor), 0));

    int first = 0, second = 0;
    // Counters show which callback each answer ran. Button 0 runs the first callback and button 1
    // runs the second.
    const QXVIssues::YesNo both (&processor, "Q", "", "", [&] { ++first; }, [&] { ++second; }, "Yes", "No", bell);
    EXPECT_TRUE (clickButton (both, 0));
    EXPECT_TRUE (clickButton (both, 1));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 1);

    // Without a second callback the second answer only closes the card.
    const QXVIssues::YesNo firstOnly (&processor, "Q", "", "", [&] { ++first; }, nullptr, "Yes", "No", bell);
    // The count of first stays at 1, so a missing second callback does not fall back to the first
    // one.
    EXPECT_TRUE (clickButton (firstOnly, 1));
    EXPECT_EQ (first, 1);

    // "Download installer" opens the account page and keeps the card.
    EXPECT_FALSE (clickButton (QXVIssues::NoDiskAccess (&processor), 0));
    // Exactly one request is recorded across the whole test, so the dismiss and yes/no clicks
    // above asked for no desktop action. The URL is compared with its parameters included.
    EXPECT_EQ (recorder.getRequests(), (std::vector<Request> { { Action::OpenUrl, QXVUrlDefines::ACCOUNT_PRODUCTS_URL.toString (true) } }));
}

TEST (Notifications, AnEmptyActionDoesNothingInsteadOfThrowing)
{
    IssueTestProcessor processor;
    // A button with a null action reports false from run() rather than calling an empty function.
    const QXVIssues::IssueBase::ButtonDescription empty { "Nothing", nullptr };
    EXPECT_FALSE (empty.run());

    // A question built without any callback still answers: both buttons just close the card.
    const QXVIssues::YesNo noCallbacks (&processor, "Q", "", "", nullptr, nullptr, "Yes", "No", bell);
    EXPECT_TRUE (clickButton (noCallbacks, 0));
    EXPECT_TRUE (clickButton (noCallbacks, 1));
}

TEST (Notifications, DiskPermissionsNameTheNearestPlaceAndItsKind)
{
    IssueTestProcessor processor;
    const auto folder = getTemporaryHome().getChildFile ("permissions");
    ASSERT_TRUE (folder.createDirectory());
    const auto existingFile = folder.getChildFile ("existing.txt");
    ASSERT_TRUE (existingFile.replaceWithText ("x"));

    struct Case
    {
        juce::File given;
        juce::String storedPath, kindWord;
    };
    // Expected results per case. A missing file in an existing folder names that folder. An
    // existing folder or file names itself. A missing path climbs only one level, and what it
    // lands on is called a file unless it is an existing folder. A missing top-level entry gives
    // the root. A default File gives an empty path and the word "file".
    const std::vector<Case> cases = {
        { folder.getChildFile ("missing.txt"), folder.getFullPathName(), "folder" },
        { folder, folder.getFullPathName(), "folder" },
        { existingFile, existingFile.getFullPathName(), "file" },
        // Only one level is climbed: a missing folder's missing child names the missing folder.
        { folder.getChildFile ("gone").getChildFile ("deeper.txt"), folder.getChildFile ("gone").getFullPathName(), "file" },
        { juce::File ("/orbitone-missing-top-level"), "/", "folder" },
        { juce::File(), "", "file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given.getFullPathName());
        const QXVIssues::DiskPermissionsFailed issue (&processor, c.given);
        EXPECT_EQ (issue.getFile().getFullPathName(), c.storedPath);
        EXPECT_EQ (issue.getKindWord(), c.kindWord);
        EXPECT_EQ (issue.getMessageToUser(), "Incorrect " + c.kindWord + " permissions");
        EXPECT_EQ (issue.getSubMessageToUser(), "Please create or add write access permissions to:\n" + c.storedPath);
        EXPECT_EQ (labelsOf (issue), (std::vector<juce::String> { "Dismiss", "Reveal " + c.kindWord }));
    }

    // getParentPath drops the last path part. One part below the root gives "/". A path without a
    // slash comes back unchanged.
    EXPECT_EQ (QXVIssues::DiskPermissionsFailed::getParentPath ("/a/b"), "/a");
    EXPECT_EQ (QXVIssues::DiskPermissionsFailed::getParentPath ("/a"), "/");
    EXPECT_EQ (QXVIssues::DiskPermissionsFailed::getParentPath ("relative"), "relative");
}

TEST (Notifications, RevealClimbsAtMostEightFoldersToSomethingThatExists)
{
    DesktopActionsRecorder recorder;
    IssueTestProcessor processor;
    const auto base = getTemporaryHome().getChildFile ("reveal");
    ASSERT_TRUE (base.createDirectory());
    const auto existingFile = base.getChildFile ("here.txt");
    ASSERT_TRUE (existingFile.replaceWithText ("x"));

    // Ten missing levels below the base: the constructor climbs one, the button eight more.
    auto deep = base;
    // Builds base/m1/…/m10, none of which exist on disk.
    for (int level = 1; level <= 10; ++level)
        deep = deep.getChildFile ("m" + juce::String (level));
    // The constructor's single climb gives base/m1…m9. Eight more climbs end at base/m1, which is
    // still missing. This shows the reveal stops after eight climbs even though base, one level
    // higher, exists.
    auto eighthAbove = deep.getParentDirectory();
    for (int step = 0; step < 8; ++step)
        eighthAbove = eighthAbove.getParentDirectory();
    ASSERT_FALSE (eighthAbove.exists());

    // base/m1…m8: the constructor climbs to m7, and seven button climbs reach base, which exists
    // and is revealed.
    auto sevenMissing = base;
    for (int level = 1; level <= 8; ++level)
        sevenMissing = sevenMissing.getChildFile ("m" + juce::String (level));

    struct Case
    {
        juce::File given, revealed;
    };
    const std::vector<Case> cases = {
        { existingFile, existingFile },
        { base, base },
        { sevenMissing, base },
        { deep, eighthAbove },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given.getFullPathName());
        const QXVIssues::DiskPermissionsFailed issue (&processor, c.given);
        // Counting the requests before each click lets every case check for exactly one new
        // request.
        const auto before = recorder.getRequests().size();
        // Button 1 is "Reveal …". It closes the card after asking for the reveal.
        EXPECT_TRUE (clickButton (issue, 1));
        const auto requests = recorder.getRequests();
        ASSERT_EQ (requests.size(), before + 1);
        EXPECT_EQ (requests.back(), (Request { Action::Reveal, c.revealed.getFullPathName() }));
    }
}

TEST (Notifications, CheckAccessQueuesOneCardOnlyWhenAccessFails)
{
    IssueTestProcessor processor;
    const auto folder = getTemporaryHome().getChildFile ("access");
    ASSERT_TRUE (folder.createDirectory());

    // With a null processor and a parent folder that does not exist, the check fails. The queue
    // check below shows nothing was queued.
    EXPECT_FALSE (QXVIssues::DiskPermissionsFailed::checkAccess (nullptr, folder.getChildFile ("nowhere/x.txt")));
    // A new file in an existing, writable folder passes and queues nothing.
    EXPECT_TRUE (QXVIssues::DiskPermissionsFailed::checkAccess (&processor, folder.getChildFile ("new.txt")));
    EXPECT_EQ (processor.queue.getNumIssues(), 0);

    // A parent that is not a folder fails for any user, root included.
    const auto notAFolder = folder.getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_FALSE (QXVIssues::DiskPermissionsFailed::checkAccess (&processor, notAFolder.getChildFile ("x.txt")));
    const auto queued = processor.queue.getIssuesOfType<QXVIssues::DiskPermissionsFailed>();
    ASSERT_EQ (queued.size(), 1u);
    // The card names the one-level-up path, here the plain file itself. Because that exists but is
    // not a folder, its wording uses "file".
    EXPECT_EQ (queued[0]->getFile(), notAFolder);
    EXPECT_EQ (queued[0]->getMessageToUser(), "Incorrect file permissions");
    // The only queued card becomes the active one.
    EXPECT_EQ (processor.queue.getActiveIssue().get(), queued[0].get());
}
