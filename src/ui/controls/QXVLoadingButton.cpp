/*
 * Wraps a QXVButton and a hidden spinner. A click set through setOnClick enters loading first,
 * which clears the text, shows and animates the spinner and disables the button; then the owner's
 * action runs. stopLoading reverses all of this. The optional loading text is painted over the
 * children beside the spinner, and the two are centred as one group.
 */
#include "QXVLoadingButton.h"
#include "ui/toolkit/QXVInterfaceDefines.h"

QXVLoadingButton::QXVLoadingButton (QXVProcessorInterface* processorInterface) :
    QXVComponent (processorInterface),
    mButton (std::make_unique<QXVButton> (processorInterface)),
    mSpinner (std::make_unique<QXVLoadingAnimation> (processorInterface))
{
    mButton->setButtonStyle (QXVButtonStyle::NeumorphicV2);
    mButton->setClickingTogglesState (false);
    // The button style's own shadow is bound to the button but hidden; the container's inherited
    // shadow is shown below instead.
    if (auto* style = mButton->mStyle.get(); style != nullptr && style->shadow != nullptr)
    {
        style->shadow->attachToComponent (mButton.get());
        style->shadow->setShadowVisible (false, true);
    }
    addAndMakeVisible (*mButton);

    mSpinner->mDotSize = 3.0f;
    mSpinner->mStyle = 0;
    // Added hidden; startLoading shows it.
    addChildComponent (*mSpinner);

    mShadow->setShadowVisible (true, false);
}

QXVLoadingButton::~QXVLoadingButton()
{
    // The click lambda captures this, so it is cleared before the members are destroyed.
    mButton->onClick = nullptr;
}

void QXVLoadingButton::setOnClick (std::function<void()> action)
{
    if (! action)
    {
        mButton->onClick = nullptr;
        return;
    }
    // startLoading runs first, so the button is already disabled when the action starts. An action
    // that calls stopLoading at once leaves the button idle.
    mButton->onClick = [this, action = std::move (action)]
    {
        startLoading();
        action();
    };
}

void QXVLoadingButton::setButtonTexts (const juce::String& idleText, const juce::String& loadingText)
{
    mIdleText = idleText;
    mLoadingText = loadingText;
    // While loading, the text stays empty; the new idle text appears on stopLoading.
    _setButtonText (mIsLoading ? juce::String() : mIdleText);
    // The spinner's position depends on the width of the loading text.
    resized();
}

void QXVLoadingButton::_setButtonText (const juce::String& text)
{
    // Unchanged text is neither set again nor repainted.
    if (mButton->getButtonText() != text)
    {
        mButton->setButtonText (text);
        mButton->repaint();
    }
}

void QXVLoadingButton::startLoading()
{
    // A repeated call is ignored, so the spinner's clock is not restarted partway through.
    if (mIsLoading)
        return;
    mIsLoading = true;

    mSpinner->setVisible (true);
    mSpinner->mElapsedMs = 0.0f;
    mSpinner->setCallVBlankCallback (true);
    mSpinner->repaint();
    _setButtonText ({});
    mButton->setEnabled (false);
    // Alpha is set after disabling, so the disabled button is drawn at full opacity.
    mButton->setAlpha (1.0f);
    repaint();
}

void QXVLoadingButton::stopLoading()
{
    if (! mIsLoading)
        return;

    mSpinner->setCallVBlankCallback (false);
    mSpinner->setVisible (false);
    _setButtonText (mIdleText);
    mButton->setEnabled (true);
    mIsLoading = false;
}

juce::Font QXVLoadingButton::_getButtonFont() const
{
    auto* style = mButton->mStyle.get();
    return style != nullptr ? style->font : QXVInterfaceDefines::Fonts::INTERTEXT_BASE.get();
}

void QXVLoadingButton::resized()
{
    mButton->setBounds (getLocalBounds());

    const int w = getWidth();
    const int h = getHeight();
    if (mLoadingText.isEmpty())
    {
        mSpinner->setBounds (juce::Rectangle<int> (spinnerSize, spinnerSize).withCentre ({ w / 2, h / 2 }));
        return;
    }

    // Spinner and text are centred as one group. With width 200 and text 84 px wide, left = 100 -
    // 50 = 50, and the spinner's centre is at x = 54.
    const float textWidth = _getButtonFont().getStringWidthFloat (mLoadingText);
    const float left = (float) w * 0.5f - (textWidth + (float) spinnerSize) * 0.5f;
    const auto centre = juce::Point<float> (left + 8.0f - 4.0f, (float) h * 0.5f);
    mSpinner->setBounds (juce::Rectangle<float> ((float) spinnerSize, (float) spinnerSize).withCentre (centre).toNearestInt());
}

void QXVLoadingButton::paintOverChildren (juce::Graphics& g)
{
    if (! mIsLoading || mLoadingText.isEmpty())
        return;

    const juce::Font font = QXVInterfaceDefines::Fonts::INTERTEXT_BASE;
    const float textWidth = font.getStringWidthFloat (mLoadingText);
    const float left = (float) getWidth() * 0.5f - (textWidth + (float) spinnerSize) * 0.5f;
    // The text starts after the spinner and a 4 px gap, which is x = 70 in the same example.
    const int x = (int) (left + (float) spinnerSize + 4.0f);

    g.setFont (font);
    g.setColour (QXVInterfaceDefines::Colors::MONO_100);
    g.drawText (mLoadingText, juce::Rectangle<int> (x, 0, getWidth(), getHeight()), juce::Justification::centredLeft, true);
}
