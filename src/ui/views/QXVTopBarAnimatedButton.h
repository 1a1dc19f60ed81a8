#pragma once

#include "ui/toolkit/QXVButton.h"

#include <memory>

class QXVLoadingAnimation;

// A top-bar button that gives way to a small spinner while its kind of background work runs. A
// 100 ms timer asks whether that work runs and swaps face and spinner when the answer changes.
class QXVTopBarAnimatedButton : public QXVButton,
                                public juce::Timer
{
public:
    explicit QXVTopBarAnimatedButton (QXVProcessorInterface* processorInterface);
    ~QXVTopBarAnimatedButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    virtual bool hasActiveJobs() = 0;
    // Runs after every tick.
    virtual void onTimerTick() {}

    bool isShowingSpinner() const noexcept { return mShowingSpinner; }
    QXVLoadingAnimation& getSpinner() const noexcept { return *mSpinner; }

    static constexpr int tickIntervalMilliseconds = 100;
    static constexpr int spinnerSize = 14;

protected:
    bool mShowingSpinner = false;
    std::unique_ptr<QXVLoadingAnimation> mSpinner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVTopBarAnimatedButton)
};
