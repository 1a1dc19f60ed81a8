/*
 * Shows a spinner in place of the button's face while its kind of background work runs. The
 * constructor starts a timer whose callback polls hasActiveJobs; paint stays blank and the spinner
 * is visible exactly while mShowingSpinner is set. Subclasses supply the poll and may add per-tick
 * work through onTimerTick.
 */
#include "QXVTopBarAnimatedButton.h"

#include "ui/controls/QXVLoadingAnimation.h"

QXVTopBarAnimatedButton::QXVTopBarAnimatedButton (QXVProcessorInterface* processorInterface)
    : QXVButton (processorInterface), mSpinner (std::make_unique<QXVLoadingAnimation> (processorInterface))
{
    setClickingTogglesState (false);
    mSpinner->mDotSize = 2.5f;
    // The spinner only shows; clicks reach the button beneath it.
    mSpinner->setInterceptsMouseClicks (false, false);
    addChildComponent (*mSpinner);
    // The first poll comes one interval after construction, so a job already running shows its
    // spinner about 100 ms late.
    startTimer (tickIntervalMilliseconds);
}

QXVTopBarAnimatedButton::~QXVTopBarAnimatedButton()
{
    // The timer stops first so that no callback can reach the spinner once it has been released.
    stopTimer();
    mSpinner.reset();
}

void QXVTopBarAnimatedButton::paint (juce::Graphics& g)
{
    if (mShowingSpinner)
        return;
    paintButton (g, isOver(), isDown());
}

void QXVTopBarAnimatedButton::resized()
{
    QXVButton::resized();
    // A 14 x 14 square centred on the button: a 30 x 20 button puts it at (8, 3).
    mSpinner->setBounds (getLocalBounds().withSizeKeepingCentre (spinnerSize, spinnerSize));
}

void QXVTopBarAnimatedButton::timerCallback()
{
    // Work is only touched on a change of answer, so an unchanged state costs one poll per tick.
    const bool active = hasActiveJobs();
    if (active != mShowingSpinner)
    {
        mShowingSpinner = active;
        mSpinner->setVisible (active);
        if (active)
        {
            // Each showing restarts the animation from its first frame, and the vblank callback
            // drives it only while it is visible.
            mSpinner->mElapsedMs = 0.0f;
            mSpinner->setCallVBlankCallback (true);
            mSpinner->repaint();
        }
        else
        {
            mSpinner->setCallVBlankCallback (false);
        }
        repaint();
    }
    onTimerTick();
}
