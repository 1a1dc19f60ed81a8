#pragma once

#include "QXVLoadingAnimation.h"
#include "ui/toolkit/QXVButton.h"
#include "ui/toolkit/QXVComponent.h"

#include <functional>
#include <memory>

// A push button that, when clicked, disables itself and shows a spinner (and an optional busy text) until its
// owner calls stopLoading.
class QXVLoadingButton : public QXVComponent
{
public:
    explicit QXVLoadingButton (QXVProcessorInterface* processorInterface);
    ~QXVLoadingButton() override;

    void setButtonTexts (const juce::String& idleText, const juce::String& loadingText);
    // The click enters the loading state and then runs the action. Without an action a click does nothing at
    // all, so a button cannot end up loading with nobody to stop it.
    void setOnClick (std::function<void()> action);

    void startLoading();
    void stopLoading();
    bool isLoading() const noexcept { return mIsLoading; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    std::unique_ptr<QXVButton> mButton;
    std::unique_ptr<QXVLoadingAnimation> mSpinner;
    juce::String mIdleText;
    juce::String mLoadingText;
    bool mIsLoading = false;

    static constexpr int spinnerSize = 16;

private:
    juce::Font _getButtonFont() const;
    void _setButtonText (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QXVLoadingButton)
};
