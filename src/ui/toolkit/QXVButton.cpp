/*
 * A toggle button that toggles on mouse-down and hands painting and layout to one owned style
 * object. It sends popup, command and double clicks to callbacks. On each press it writes its
 * state to a host parameter or a state property, and it mirrors outside changes back without
 * notification. mInverted flips the mapping in both directions.
 */
#include "QXVButton.h"

#include "QXVButtonStyleFactory.h"
#include "QXVBS_NeumorphicText.h"
#include "frame/QXVProcessorInterface.h"

QXVButton::QXVButton (QXVProcessorInterface* processorInterface)
    : QXVParameterControlBase (processorInterface), QXVValueTreeControlBase (processorInterface)
{
    // Together with triggering on mouse-down, the state flips and clicked runs at the press rather
    // than at the release.
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Installs a default style in the constructor, so mStyle is set before paintButton, which does
    // not check it, can run.
    installStyle (std::make_unique<QXVBS_NeumorphicText> (this));
    setBufferedToImage (true);
}

QXVButton::~QXVButton()
{
    mStyle.reset();
}

void QXVButton::setButtonStyle (QXVButtonStyle style, bool)
{
    // The new value is recorded before the factory is asked. When create returns null, the old
    // style stays in place, but a later call with the same value returns here without retrying.
    if (style == mStyleValue)
        return;
    mStyleValue = style;
    if (auto made = QXVButtonStyleFactory::create (style, this))
    {
        // The new style is in place before the old one (and its shadow) goes.
        std::swap (mStyle, made);
        // After the swap, made holds the old style.
        made.reset();
    }
    // resized lets a fixed-size style reshape the button. Because the button is buffered to an
    // image, the repaint is needed for the new look to show.
    resized();
    repaint();
}

void QXVButton::installStyle (std::unique_ptr<QXVButtonStyleBase> style)
{
    // The style must have been built for this button, since it paints through its stored button
    // pointer.
    jassert (style != nullptr && style->button == this);
    std::swap (mStyle, style);
    style.reset();
    resized();
    repaint();
}

void QXVButton::setOnRotation (float radians)
{
    // buttonStateChanged is called at once, so the icon's rotation updates without waiting for a
    // state change.
    if (radians != mOnRotation)
    {
        mOnRotation = radians;
        buttonStateChanged();
    }
}

void QXVButton::setOffRotation (float radians)
{
    if (radians != mOffRotation)
    {
        mOffRotation = radians;
        buttonStateChanged();
    }
}

bool QXVButton::isPopupMenuClick (const juce::ModifierKeys& modifiers)
{
    return modifiers.isRightButtonDown() || (modifiers.isCtrlDown() && modifiers.isLeftButtonDown());
}

void QXVButton::mouseDown (const juce::MouseEvent& e)
{
    // Popup clicks are checked first, then command clicks. If the matching callback is unset, the
    // press falls through to the next check and finally to a normal press.
    if (isPopupMenuClick (e.mods) && onPopupMenuClick)
    {
        onPopupMenuClick (e);
        return;
    }
    if (e.mods.isCommandDown() && onCommandClick)
    {
        onCommandClick (e);
        return;
    }
    // Only presses that reach here toggle the button and lead to clicked.
    juce::TextButton::mouseDown (e);
}

void QXVButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The base class is not called, so a double click does nothing beyond the callback.
    if (onDoubleClick)
        onDoubleClick (e);
}

void QXVButton::enablementChanged()
{
    const float alpha = isEnabled() ? 1.0f : 0.75f;
    // The small tolerance skips setAlpha when the alpha is already at the target value.
    if (std::abs (getAlpha() - alpha) > 0.002f)
        setAlpha (alpha);
    juce::TextButton::enablementChanged();
}

void QXVButton::resized()
{
    if (mStyle == nullptr)
        return;
    if (mStyle->hasFixedSize())
    {
        // A fixed-size style keeps the button's centre. For example, bounds (10, 10, 40, 20) with
        // a 24×24 style become (18, 8, 24, 24).
        const auto centre = juce::Point<int> (getX() + getWidth() / 2, getY() + getHeight() / 2);
        const auto size = mStyle->getButtonSize();
        setSize (size.getWidth(), size.getHeight());
        setCentrePosition (centre);
    }
    mStyle->resized();
}

void QXVButton::clicked()
{
    auto* processor = _processor();
    if (mFadesOnClick && processor != nullptr)
        processor->waitForFadeout();

    // The toggle state compared with mInverted: an inverted button that is toggled on writes
    // false, or 0.
    const bool value = getToggleState() != mInverted;
    // A bound parameter takes precedence over a property. With neither set, nothing is written.
    if (mParameter != nullptr)
    {
        writeParameterAsGesture (value ? 1.0f : 0.0f);
    }
    else if (! mPropertyID.isNull())
    {
        setCurrentPropertyValue (juce::var (value));
    }

    if (mFadesOnClick)
    {
        if (onFadedClick)
            onFadedClick();
        if (processor != nullptr)
            processor->fadeIn();
    }
}

void QXVButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    mStyle->paint (g, isMouseOver, isButtonDown);
}

void QXVButton::buttonStateChanged()
{
    if (mStyle != nullptr)
        mStyle->icon.rotation = getToggleState() ? mOnRotation : mOffRotation;
}

void QXVButton::connectedParameterChanged()
{
    if (mParameter != nullptr)
        setButtonText (mParameter->getParamInfo().label);
}

void QXVButton::updateFromParameter (float, float mappedValue)
{
    // Any non-zero mapped value counts as on. dontSendNotification keeps the update from running
    // clicked and writing the value back.
    setToggleState ((mappedValue != 0.0f) != mInverted, juce::dontSendNotification);
    if (onExternalUpdate)
        onExternalUpdate();
}

void QXVButton::updateFromValueTree (const juce::Identifier&)
{
    // Only an integer value of exactly 1 counts as on. For example, true converts to 1, while 2
    // counts as off.
    const int value = (int) getCurrentPropertyValue();
    setToggleState ((value == 1) != mInverted, juce::dontSendNotification);
    if (onExternalUpdate)
        onExternalUpdate();
}
