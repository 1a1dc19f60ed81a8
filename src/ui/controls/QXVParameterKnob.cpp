/*
 * Binds a juce::Slider to one parameter and keeps the two in step. Host and automation values
 * arrive through updateFromParameter, which sets the slider without notification. The knob's own
 * edits reach sliderValueChanged through the listener it registers on itself, and are normalised
 * and written to the parameter. A drag runs through the shared gesture: sliderDragStarted starts
 * it, mouseDrag stops forwarding once the gesture no longer holds the knob, and sliderDragEnded
 * ends it and re-reads the parameter. Painting is left to the layer group set by setKnobStyle,
 * which also sets the knob's size and drag style.
 */
#include "QXVParameterKnob.h"

#include "QXVKnobStyleFactory.h"
#include "frame/QXVLoggerStream.h"
#include "frame/QXVProcessorInterface.h"
#include "parameters/QXVParameterManagerInterface.h"

#include <utility>

QXVParameterKnob::QXVParameterKnob (QXVProcessorInterface* processorInterface)
    : QXVParameterControlBase (processorInterface)
{
    // The knob listens to itself, so its own slider changes and drags reach sliderValueChanged,
    // sliderDragStarted and sliderDragEnded below; the destructor removes the listener.
    addListener (this);
}

QXVParameterKnob::~QXVParameterKnob()
{
    removeListener (this);
    mLayerGroup.reset();
}

bool QXVParameterKnob::setKnobStyle (QXVParameterKnobStyle style)
{
    auto group = QXVKnobStyleFactory::createLayerGroup (style, this);
    if (group == nullptr)
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << logError << "knob style " << (int) style << " refused: no such style";
        return false;
    }

    // Assigning destroys the previous group, and a destroyed juce::Component leaves its parent, so
    // only the new group stays a child.
    mLayerGroup = std::move (group);
    addAndMakeVisible (*mLayerGroup);
    // The group's drag type is cast straight to a juce::Slider::SliderStyle, so it must hold
    // SliderStyle values.
    setSliderStyle ((juce::Slider::SliderStyle) mLayerGroup->getDragType());
    _fitToLayerGroup();
    return true;
}

void QXVParameterKnob::_fitToLayerGroup()
{
    if (mLayerGroup == nullptr)
        return;
    const auto knobBounds = mLayerGroup->getParameterKnobBounds();
    // A zero-width knob box gives no fixed size; the knob keeps its current size and the group is
    // stretched over it.
    if (knobBounds.getWidth() != 0)
        setSize (knobBounds.getWidth(), knobBounds.getHeight());
    // When setSize above changes the size, it calls resized, which re-enters here; the second pass
    // sets the same size, so the recursion ends after one step.
    mLayerGroup->setBounds (0, 0, getWidth(), getHeight());
}

void QXVParameterKnob::resized()
{
    _fitToLayerGroup();
}

void QXVParameterKnob::_repaintAllLayers()
{
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}

bool QXVParameterKnob::_isHeldByMouse() const
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == this)
            return true;
    return false;
}

void QXVParameterKnob::connectedParameterChanged()
{
    updateParameterMapping();
}

void QXVParameterKnob::updateParameterMapping()
{
    if (mParameter == nullptr)
        return;

    const auto& mapping = mParameter->getCurrentMapping();
    setName (mParameter->getParamInfo().name);
    // The slider moves along the mapping's own curve, in its units.
    setNormalisableRange (mapping.range);
    // Alt-double-click returns to the mapping's default, given in the mapping's units like the
    // range above.
    setDoubleClickReturnValue (true, mapping.defaultValue, juce::ModifierKeys::altModifier);
}

void QXVParameterKnob::updateFromParameter (float, float mappedValue)
{
    // The hand wins over automation, unless something took the drag away from it.
    if (_isHeldByMouse() && ! isDragTakenAway())
        return;
    // dontSendNotification keeps sliderValueChanged from running, so a value from the parameter is
    // not written back to it.
    setValue (mappedValue, juce::dontSendNotification);
    _repaintAllLayers();
}

void QXVParameterKnob::updateDisplayedModulators()
{
    _repaintAllLayers();
}

void QXVParameterKnob::repaintAnimatedComponents()
{
    if (mParameter == nullptr)
        return;

    QXVPaintableState state;
    state.mValue = mParameter->getValue();
    state.mLiveValue = mProcessorInterface->getParameterManagerInterface()->getLiveParameterValue (mParameterIndex);
    // Repeated calls with unchanged value and live value draw nothing.
    if (state == mLastPaintedState)
        return;

    mLastPaintedState = state;
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAnimatedLayers();
}

void QXVParameterKnob::sliderValueChanged (juce::Slider*)
{
    // A drag the gesture took away still repaints but no longer writes to the parameter.
    if (mIsConnected && mParameter != nullptr && ! isDragTakenAway())
    {
        // getValue is in the mapping's units set by setNormalisableRange, so it is normalised
        // again before it is written.
        const auto normalised = QXVParameter::normalise (mParameter->getCurrentMapping(), getValue());
        mParameter->setValue (normalised);
        mParameter->sendValueChangedMessageToListeners (normalised);
    }
    _repaintAllLayers();
}

void QXVParameterKnob::sliderDragStarted (juce::Slider*)
{
    auto& gesture = getGesture();
    gesture.startDrag (*this);
    if (mIsConnected && mParameter != nullptr)
        gesture.beginGesture (*mParameter);
}

void QXVParameterKnob::sliderDragEnded (juce::Slider*)
{
    getGesture().endDrag();
    if (mIsConnected && mParameter != nullptr)
        updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}

void QXVParameterKnob::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu press is kept from the slider, so it moves nothing; the flag carries the press
    // through to mouseUp.
    mPopupPress = e.mods.isPopupMenu();
    if (! mPopupPress)
        juce::Slider::mouseDown (e);
}

void QXVParameterKnob::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that lost the knob (a preset loaded, the window rescaled ...) no longer moves it.
    if (! mPopupPress && getGesture().stillHeld())
        juce::Slider::mouseDrag (e);
}

void QXVParameterKnob::mouseUp (const juce::MouseEvent& e)
{
    // std::exchange tests the flag and clears it in one step, so the next press starts clean.
    if (std::exchange (mPopupPress, false))
        return;
    juce::Slider::mouseUp (e);
}

void QXVParameterKnob::enablementChanged()
{
    bool disabled = false;
    // The knob counts as disabled if it or any ancestor is disabled.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        disabled = disabled || ! c->isEnabled();

    if (disabled == mDisabledLook)
        return;
    mDisabledLook = disabled;
    // Disabled knobs are drawn at three quarters opacity (191 of 255). Inside a container the
    // container dims itself with everything in it; dimming the knob again would draw it at
    // little more than half.
    setAlpha (disabled && mContainer == nullptr ? 191.0f / 255.0f : 1.0f);
    alphaChanged();
}
