/*
 * Lays out and paints one notification card, or an about card when no issue is given. The
 * constructor makes the close button and the navigator, one button per description the issue
 * offers, and, for a version notification with a changelog, a changelog viewport. resized places
 * these and sets the card's path and shadow. When a button's action returns true, the issue is
 * popped from the queue and the parent view is asked to update. paint loads the icon, refreshes
 * which chrome is visible and draws either the changelog layout or the standard one.
 */
#include "QXVActionableIssuePanel.h"
#include "QXVActionableIssueNavigator.h"
#include "QXVChangelogViewport.h"
#include "frame/QXVProcessorInterface.h"
#include "frame/QXVThreadPoolManagerInterface.h"
#include "frame/QXVVersion.h"
#include "online/QXVCheckForUpdateJob.h"
#include "online/QXVDownloadNewVersion.h"
#include "online/QXVDownloadUpdateJob.h"
#include "online/QXVInstallNewVersion.h"
#include "online/QXVRequestManagerInterface.h"
#include "ui/toolkit/QXVBS_ActionableIssuePanelButton.h"
#include "ui/toolkit/QXVButtonStyleHelpers.h"
#include "ui/toolkit/QXVGraphicHelpers.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

namespace
{
constexpr QXVNewShadows::QXVNewShadowsMode cardShadowPreset = 21;
// Used for the backplate, and for the card's path when the parent is not a floating panel.
constexpr float fallbackCornerSize = 8.0f;

// The version notifications show the changelog of the version they offer.
const juce::String* findChangelogVersion (const QXVIssues::IssueBase& issue)
{
    // Only these two issue types carry a version; any other gives none, and the card then gets no
    // viewport.
    if (auto* download = dynamic_cast<const QXVIssues::DownloadNewVersion*> (&issue))
        return &download->mVersion;
    if (auto* install = dynamic_cast<const QXVIssues::InstallNewVersion*> (&issue))
        return &install->mVersion;
    return nullptr;
}

void setButtonIcon (QXVButton& button, const char* svg, int size)
{
    // The repaint shows an icon that was set after the button last painted.
    button.mStyle->icon.setData (svg, (size_t) size);
    button.repaint();
}
} // namespace

QXVActionableIssueView::Panel::Panel (QXVProcessorInterface* processorInterface, std::shared_ptr<QXVIssues::IssueBase> issue)
    : QXVComponent (processorInterface), mIssue (std::move (issue))
{
    mCloseButton = std::make_unique<QXVButton> (processorInterface);
    mCloseButton->setClickingTogglesState (false);
    mCloseButton->setButtonStyle (QXVButtonStyle::FlatSVGAlt);
    setButtonIcon (*mCloseButton, BinaryData::Floating_Panel_Exit_Icon_svg, BinaryData::Floating_Panel_Exit_Icon_svgSize);
    mCloseButton->onClick = [this] { _hidePopup(); };
    addAndMakeVisible (*mCloseButton);

    mIssueNavigator = std::make_unique<IssueNavigator> (processorInterface);
    addAndMakeVisible (*mIssueNavigator);

    setWantsKeyboardFocus (true);

    const auto addButton = [this, processorInterface] (const juce::String& text)
    {
        auto* button = mButtons.add (std::make_unique<QXVButton> (processorInterface));
        button->setButtonStyle (QXVButtonStyle::ActionableIssuePanelButton);
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
        button->setButtonText (text);
        return button;
    };

    if (mIssue != nullptr)
    {
        // A viewport needs both the issue asking for a changelog and a type that has a version.
        if (mIssue->hasChangelog())
            if (const auto* version = findChangelogVersion (*mIssue))
            {
                mChangelogViewport = std::make_unique<QXVChangelogViewport> (processorInterface, *version);
                addAndMakeVisible (*mChangelogViewport);
            }

        // Each button gets its description's action, moved into the click handler.
        for (auto& description : mIssue->getButtonDescriptions())
            addButton (description.text)->onClick = [this, action = std::move (description.action)] { _runButtonAction (action); };

        _showChromeForIssue();
    }
    else
    {
        // The about card can only be closed.
        addButton ("Close")->onClick = [this] { _hidePopup(); };
    }
}

QXVActionableIssueView::Panel::~Panel()
{
    mIssue.reset();
    mChangelogViewport.reset();
    mIssueNavigator.reset();
    mCloseButton.reset();
    // Removed from last to first, so the indices still to come stay valid.
    for (int i = mButtons.size(); --i >= 0;)
        mButtons.remove (i);
}

QXVActionableIssueView* QXVActionableIssueView::Panel::_getView() const
{
    return dynamic_cast<QXVActionableIssueView*> (getParentComponent());
}

void QXVActionableIssueView::Panel::_hidePopup() const
{
    // The card closes by hiding its parent view; nothing is removed.
    if (auto* view = getParentComponent())
        view->setVisible (false);
}

void QXVActionableIssueView::Panel::_runButtonAction (const std::function<bool()>& action)
{
    // True only while the action and the queue pop run.
    mIsPerformingAction = true;
    // A button without an action does nothing and leaves its notification queued.
    const bool answered = action ? action() : false;
    // The notification leaves the queue only when its action reports true; a false answer or a
    // missing queue keeps it.
    if (answered && mIssue != nullptr)
        if (auto* queue = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr)
            queue->popActionableIssue (mIssue);
    mIsPerformingAction = false;

    // The queue's change was handled while this card's button was still on the call stack, so
    // the card stayed; it goes at the next update.
    if (answered)
        if (auto* view = _getView())
            view->updateSoon();
}

void QXVActionableIssueView::Panel::_showChromeForIssue()
{
    if (mIssue == nullptr)
        return;
    // An unskippable notification can be neither closed nor stepped past.
    const bool skippable = ! mIssue->isUnskippable();
    mCloseButton->setVisible (skippable);
    mIssueNavigator->setVisible (skippable);
}

juce::String QXVActionableIssueView::Panel::getTitle() const
{
    return mIssue != nullptr ? mIssue->getMessageToUser() : QXVVersion::PRODUCT_NAME + " v" + QXVVersion::VERSION;
}

juce::String QXVActionableIssueView::Panel::getBody() const
{
    // Without an issue, the body reports the update state in this order: a download job, then a
    // check job, then a failed or missing service, then up to date.
    if (mIssue != nullptr)
        return mIssue->getSubMessageToUser();
    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;
    if (pools != nullptr && pools->anyQueuedOrActiveJobsMatchingType<QXVDownloadUpdateJob>())
        return "Downloading update...";
    if (pools != nullptr && pools->anyQueuedOrActiveJobsMatchingType<QXVCheckForUpdateJob>())
        return "Checking for updates...";

    // Up to date only when the service said so.
    auto* requests = mProcessorInterface != nullptr ? mProcessorInterface->getRequestManagerInterface() : nullptr;
    if (requests == nullptr || requests->hasUpdateCheckFailed())
        return "The update service could not be reached.";
    return "You're up to date!";
}

juce::String QXVActionableIssueView::Panel::getPrompt() const { return mIssue != nullptr ? mIssue->getPromptToUser() : juce::String(); }

juce::Font QXVActionableIssueView::Panel::chooseBodyFont (const juce::String& text, int availableWidth)
{
    // A font fits when the text's width, rounded up, is no more than the width available.
    const auto fits = [&text, availableWidth] (const juce::Font& font)
    { return availableWidth >= (int) std::ceil (QXVButtonStyleHelpers::getStringBounds (font, text).getWidth()); };
    if (juce::Font base = Fonts::INTERTEXT_BASE; fits (base))
        return base;
    if (juce::Font small = Fonts::INTERTEXT_SM; fits (small))
        return small;
    // The smallest font is used even when the text still does not fit.
    return Fonts::INTERTEXT_XSM;
}

void QXVActionableIssueView::Panel::resized()
{
    const int w = getWidth(), h = getHeight();
    auto* view = dynamic_cast<QXVFloatingPanelBase*> (getParentComponent());
    const float corner = view != nullptr ? view->getCardCornerSize() : fallbackCornerSize;
    mCardPath.clear();
    // Inset by half a pixel so a one-pixel edge falls on pixel centres; jmax keeps a tiny card
    // from getting a negative size.
    mCardPath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1), corner);

    if (mShadow != nullptr)
    {
        // The shadow follows the card's rounded path and is set up again at every resize.
        mShadow->setShadowVisible (true, false);
        mShadow->setShadowMode (cardShadowPreset);
        mShadow->setCustomPath (mCardPath);
    }

    const int n = mButtons.size();
    if (n > 0)
    {
        // The buttons share the width with 2 pixels between them: a width of 300 and 3 buttons
        // give 98 each, at x 1, 101 and 201, the last ending at 299.
        const int buttonWidth = juce::jmax (0, (w - 2 * n) / n);
        for (int i = 0; i < n; ++i)
        {
            auto* button = mButtons[i];
            button->setBounds (1 + i * (buttonWidth + 2), h - 40, buttonWidth, 39);
            if (auto* style = dynamic_cast<QXVBS_ActionableIssuePanelButton*> (button->mStyle.get()))
            {
                // Only the outer buttons round their bottom corners, matching the card; a single
                // button rounds both.
                style->mRoundBottomLeft = i == 0;
                style->mRoundBottomRight = i == n - 1;
            }
            button->repaint();
        }
    }

    mCloseButton->setBounds (w - 30, 10, 20, 20);
    mIssueNavigator->setBounds (8, 4, 39, 16);
    if (mChangelogViewport != nullptr)
        mChangelogViewport->setBounds (h >= tallViewMinimumHeight ? juce::Rectangle<int> (8, 170, w - 16, 214)
                                                                   : juce::Rectangle<int> (8, 164, w - 16, 165));
}

void QXVActionableIssueView::Panel::paint (juce::Graphics& g)
{
    QXVGraphicHelpers::paintPopupPanelBackplate (g, getLocalBounds(), fallbackCornerSize, false);

    if (mIssue != nullptr)
    {
        // Loaded at paint time; setData skips an address it already has, so an unchanged icon is
        // not parsed again.
        const auto icon = mIssue->getPanelIconData();
        mIcon.setData (icon.first, (size_t) icon.second);
    }
    else
    {
        mIcon.setData (BinaryData::actionable_issue_panel_logo_icon_svg, (size_t) BinaryData::actionable_issue_panel_logo_icon_svgSize);
    }

    // Refreshed at every paint, so the close button and the navigator follow the issue.
    _showChromeForIssue();
    if (hasChangelogLayout())
        _paintChangelogLayout (g);
    else
        _paintStandardLayout (g);
}

void QXVActionableIssueView::Panel::_paintChangelogLayout (juce::Graphics& g)
{
    const int w = getWidth();
    // A zero-size area centred on (w / 2, 45) draws the icon at its natural size with its centre
    // there.
    mIcon.paintSVG (g, juce::Rectangle<float> (0.0f, 0.0f).withCentre ({ (float) w / 2.0f, 45.0f }), juce::Justification::centred, 1.0f);

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
    g.drawText (mIssue->getMessageToUser(), 12, 79, w - 24, 22, juce::Justification::centred, true);
    g.drawText (mIssue->getSubMessageToUser(), 24, 113, w - 48, 22, juce::Justification::centred, true);

    g.setColour (Colors::MONO_400);
    // A one-pixel rule at y 154, above the viewport that resized puts at y 164 or 170.
    g.fillRect (0.0f, 154.0f, (float) w, 1.0f);
}

void QXVActionableIssueView::Panel::_paintStandardLayout (juce::Graphics& g)
{
    const int w = getWidth();
    mIcon.paintSVG (g, juce::Rectangle<float> (0.0f, 0.0f).withCentre ({ (float) w / 2.0f, 89.0f }), juce::Justification::centred, 1.0f);

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
    g.drawText (getTitle(), 12, 146, w - 24, 22, juce::Justification::centred, true);

    const auto body = getBody();
    // The body gets the largest font in which it fits on one line of w - 48; drawFittedText can
    // still wrap it to four lines.
    g.setFont (chooseBodyFont (body, w - 48));
    g.drawFittedText (body, 24, 172, w - 48, 48, juce::Justification::centred, 4, 0.0f);

    // A band of dots between the message and the prompt.
    g.setColour (Colors::MONO_900);
    // Four rows of 19 dots, 4 pixels apart, the first at w / 2 - 38.
    for (int i = 0; i < 19; ++i)
        for (const float y : { 228.0f, 232.0f, 236.0f, 240.0f })
            g.fillEllipse ((float) w / 2.0f - 38.0f + 4.0f * (float) i, y, 2.0f, 2.0f);

    const auto prompt = getPrompt();
    g.setColour (Colors::MONO_100);
    // The prompt is measured against w - 24, the width it is drawn in.
    g.setFont (chooseBodyFont (prompt, w - 24));
    g.drawText (prompt, 12, 256, w - 24, 24, juce::Justification::centred, true);
}
