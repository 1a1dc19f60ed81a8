/*
 * Test support for driving the plug-in's notification popup through its real editor. ScriptedIssue
 * is an issue whose title, body, buttons and unskippable flag are set by the test. PopupPlugin
 * owns an EditorUnderTest, sets the editor scale to 1, and reaches the processor, issue manager,
 * main view and popup by casting what the host holds. Its post and click helpers pump messages
 * afterwards, so their effects have landed before the test looks. shownCard and button then find
 * the card and button the user would see.
 */
#pragma once

#include "frame/QXVGlobalInfoDefines.h"
#include "frame/QXVGlobalInfoInterface.h"
#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "online/QXVActionableIssueManagerInterface.h"
#include "online/QXVIssueBase.h"
#include "support/EditorUnderTest.h"
#include "support/TestEnvironment.h"
#include "support/UiHarness.h"
#include "ui/views/OrbitoneAudioProcessorEditor.h"
#include "ui/views/QXVActionableIssueNavigator.h"
#include "ui/views/QXVActionableIssuePanel.h"
#include "ui/views/QXVActionableIssueView.h"
#include "ui/views/QXVMainView.h"
#include "ui/views/QXVTopBarNotificationButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace orbitone::test
{
using Card = QXVActionableIssueView::Panel;
using Navigator = QXVActionableIssueView::Panel::IssueNavigator;

// A notification with the buttons a test asks for, each answering as scripted (no action: an
// empty one).
class ScriptedIssue : public QXVIssues::IssueBase
{
public:
    struct Button
    {
        juce::String text;
        std::function<bool()> action;
    };

    // The body defaults to "Something to read." and unskippable to false, so a test that names
    // only a title and buttons gets a skippable issue with body text.
    ScriptedIssue (QXVProcessorInterface* processor, juce::String title, std::vector<Button> buttons, juce::String body = "Something to read.",
                   bool unskippable = false)
        : IssueBase (processor), mTitle (std::move (title)), mBody (std::move (body)), mButtons (std::move (buttons)), mUnskippable (unskippable)
    {
    }

    // Rebuilds the descriptions on each call from mButtons, keeping their order; a button with an
    // empty action is passed through unchanged.
    std::vector<ButtonDescription> getButtonDescriptions() const override
    {
        std::vector<ButtonDescription> descriptions;
        for (const auto& button : mButtons)
            descriptions.push_back ({ button.text, button.action });
        return descriptions;
    }
    juce::String getMessageToUser() const override { return mTitle; }
    juce::String getSubMessageToUser() const override { return mBody; }
    juce::String getPromptToUser() const override { return "A prompt"; }
    bool isUnskippable() const override { return mUnskippable; }

private:
    juce::String mTitle, mBody;
    std::vector<Button> mButtons;
    bool mUnskippable;
};

// The real plug-in with its editor open at scale 1.
struct PopupPlugin
{
    EditorUnderTest host;

    PopupPlugin() { setScaleOne(); }
    explicit PopupPlugin (std::unique_ptr<juce::AudioProcessor> processor) : host (std::move (processor)) { setScaleOne(); }

    // Writes the setting, then posts the change message and pumps. This way the editor has taken
    // scale 1 before any bounds are measured or clicks are made.
    void setScaleOne()
    {
        processor().getGlobalInfo()->setSetting (QXVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
        post ("EDITOR_SCALE_FACTOR_CHANGED");
    }

    // These accessors are evaluated again on every call, so they always follow the host's current
    // processor and editor.
    QXVProcessorInterface& processor() { return *dynamic_cast<QXVProcessorInterface*> (&host.processor()); }
    QXVActionableIssueManagerInterface& issues() { return *processor().getActionableIssueManager(); }
    OrbitoneAudioProcessorEditor& editor() { return *dynamic_cast<OrbitoneAudioProcessorEditor*> (host.editor()); }
    QXVMainView& mainView() { return *editor().getMainView(); }
    QXVActionableIssueView& popup() { return *mainView().getActionableIssueView(); }
    MouseDriver& mouse() { return host.mouse(); }

    void post (const juce::String& id)
    {
        processor().getMessageManagerInterface()->postMessage (id);
        pumpMessages (10);
    }

    // The card the user sees: the visible issue card on top, else the fallback card.
    Card* shownCard()
    {
        // A hidden popup yields null even when cards inside it are visible. Cards are checked in
        // getPanels order and the first visible one wins. The fallback card counts only when no
        // issue card is visible.
        if (! popup().isVisible())
            return nullptr;
        for (auto* card : popup().getPanels())
            if (card->isVisible())
                return card;
        return popup().getFallbackPanel().isVisible() ? &popup().getFallbackPanel() : nullptr;
    }

    // Text must match exactly. When nothing matches, it records a non-fatal gtest failure and
    // returns null, so callers check the result, as the save test does with ASSERT_NE.
    QXVButton* button (Card& card, const juce::String& text)
    {
        for (auto* b : card.getButtons())
            if (b->getButtonText() == text)
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    void click (juce::Component& target)
    {
        // Clicks at the centre of the target's local bounds and then pumps, so the click's
        // handlers have run before the caller continues.
        mouse().click (target, target.getLocalBounds().getCentre().toFloat());
        pumpMessages (10);
    }

    // The bell in the preset bar, when the editor shows one.
    QXVTopBarNotificationButton* findBell()
    {
        // Depth-first search in child order. The std::function lets the lambda call itself, and
        // the first bell found is returned, or null when there is none.
        std::function<QXVTopBarNotificationButton*(juce::Component&)> search = [&search] (juce::Component& parent) -> QXVTopBarNotificationButton*
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* bell = dynamic_cast<QXVTopBarNotificationButton*> (child))
                    return bell;
                if (auto* found = search (*child))
                    return found;
            }
            return nullptr;
        };
        return search (editor());
    }

    // Opens the popup as the user does: a click on the bell. While the editor shows no bell yet,
    // the messages the bell posts.
    void openWithBell()
    {
        // The bell is clicked only while it is showing. Otherwise the two messages are posted in
        // order, closing the mod matrix before the popup is asked for.
        if (auto* bell = findBell(); bell != nullptr && bell->isShowing())
            click (*bell);
        else
        {
            post ("CLOSE_MOD_MATRIX");
            post ("SHOW_ACTIONABLE_ISSUE_POPUP");
        }
    }
};

// The card's bounds in the main view.
inline juce::Rectangle<int> boundsInMainView (juce::Component& card, QXVMainView& mainView)
{
    // Maps the card's local bounds into the main view's coordinates.
    return mainView.getLocalArea (&card, card.getLocalBounds());
}
} // namespace orbitone::test
