/*
 * Builds the two arrow buttons and paints the counter between them. Each arrow asks the actionable
 * issue queue to step its active issue. paint reads the position and the count from the queue and
 * shows or hides the arrows to match.
 */
#include "QXVActionableIssueNavigator.h"
#include "frame/QXVProcessorInterface.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

#include <BinaryData.h>

using namespace QXVInterfaceDefines;

QXVActionableIssueView::Panel::IssueNavigator::IssueNavigator (QXVProcessorInterface* processorInterface)
    : QXVComponent (processorInterface)
{
    // Both arrows are flat SVG buttons that never toggle; backwards picks the direction of the
    // step.
    const auto makeArrow = [this, processorInterface] (const char* svg, int size, bool backwards)
    {
        auto button = std::make_unique<QXVButton> (processorInterface);
        button->setClickingTogglesState (false);
        button->setButtonStyle (QXVButtonStyle::FlatSVG);
        button->mStyle->icon.setData (svg, (size_t) size);
        // The queue announces the new active issue and the popup shows its card.
        button->onClick = [this, backwards]
        {
            // Without a processor interface or a queue, a click does nothing.
            if (auto* queue = _getQueue())
                queue->incrementActiveIssue (backwards);
        };
        addAndMakeVisible (*button);
        return button;
    };
    mPreviousButton = makeArrow (BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize, true);
    mNextButton = makeArrow (BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize, false);
}

QXVActionableIssueView::Panel::IssueNavigator::~IssueNavigator()
{
    mNextButton.reset();
    mPreviousButton.reset();
}

QXVActionableIssueManagerInterface* QXVActionableIssueView::Panel::IssueNavigator::_getQueue() const
{
    return mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;
}

void QXVActionableIssueView::Panel::IssueNavigator::paint (juce::Graphics& g)
{
    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_SM);

    auto* queue = _getQueue();
    // No queue counts as zero issues, which hides the arrows and draws no counter.
    const int position = queue != nullptr ? queue->getActiveIssuePosition() : 0;
    const int count = queue != nullptr ? queue->getNumIssues() : 0;
    const bool stepping = count >= 2;
    mPreviousButton->setVisible (stepping);
    mNextButton->setVisible (stepping);
    if (! stepping)
        return;

    // The counter sits between the arrows, which resized places at x 0 and x 31, each 7 wide; at
    // the second of five issues it reads "2/5".
    g.drawText (juce::String (position) + "/" + juce::String (count), 6, 0, 27, getHeight(), juce::Justification::centred, true);
}

void QXVActionableIssueView::Panel::IssueNavigator::resized()
{
    mPreviousButton->setBounds (0, 3, 7, 11);
    mNextButton->setBounds (31, 3, 7, 11);
}
