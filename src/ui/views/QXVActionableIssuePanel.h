#pragma once

#include "QXVActionableIssueView.h"
#include "online/QXVIssueBase.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVComponent.h"
#include "ui/toolkit/QXVSvg.h"

#include <memory>

class QXVChangelogViewport;

// One card of the notification popup: the notification's icon, title, body and prompt, its buttons
// along the bottom edge, a close cross and the navigator through the queue. The two version
// notifications get a taller card with the changelog of the offered version in place of the prompt.
// Without a notification it is the popup's fallback card. A card lives only as a child of the popup.
class QXVActionableIssueView::Panel : public QXVComponent
{
public:
    class IssueNavigator;

    Panel (QXVProcessorInterface* processorInterface, std::shared_ptr<QXVIssues::IssueBase> issue);
    ~Panel() override;

    const std::shared_ptr<QXVIssues::IssueBase>& getIssue() const noexcept { return mIssue; }
    bool hasChangelogLayout() const { return mIssue != nullptr && mIssue->hasChangelog(); }
    bool isPerformingAction() const noexcept { return mIsPerformingAction; }

    const juce::OwnedArray<QXVButton>& getButtons() const noexcept { return mButtons; }
    QXVButton& getCloseButton() const noexcept { return *mCloseButton; }
    IssueNavigator& getIssueNavigator() const noexcept { return *mIssueNavigator; }
    QXVChangelogViewport* getChangelogViewport() const noexcept { return mChangelogViewport.get(); }

    // The texts of the standard layout: the notification's own, or the product and update status of
    // the fallback card.
    juce::String getTitle() const;
    juce::String getBody() const;
    juce::String getPrompt() const;

    // The body's font: 12 pt when the text fits the width on one line, else 10 pt when it fits
    // there, else 8 pt.
    static juce::Font chooseBodyFont (const juce::String& text, int availableWidth);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const QXVMessage*) override {}

private:
    juce::Path mCardPath;
    QXVSvg mIcon;
    juce::OwnedArray<QXVButton> mButtons;
    std::unique_ptr<QXVButton> mCloseButton;
    std::unique_ptr<IssueNavigator> mIssueNavigator;
    std::unique_ptr<QXVChangelogViewport> mChangelogViewport;
    std::shared_ptr<QXVIssues::IssueBase> mIssue;
    bool mIsPerformingAction = false;

    QXVActionableIssueView* _getView() const;
    void _hidePopup() const;
    void _runButtonAction (const std::function<bool()>& action);
    // An unskippable notification is answered only through its own buttons.
    void _showChromeForIssue();
    void _paintChangelogLayout (juce::Graphics& g);
    void _paintStandardLayout (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE (Panel)
};
