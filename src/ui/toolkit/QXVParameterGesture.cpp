#include "QXVParameterGesture.h"

#include "frame/QXVMessageManagerInterface.h"
#include "frame/QXVProcessorInterface.h"
#include "parameters/QXVParameter.h"
#include "platform/QXVPointerButtons.h"

#include <utility>

namespace
{
// The loads that replace parameter values: a full preset or restored state announces itself before
// it writes, a sub-preset once it has written (both on the message thread, so no drag step can fall
// in between).
const juce::String LOAD_MESSAGES[] { "PRESET_LOAD_STARTED", "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" };
} // namespace

QXVParameterGesture::QXVParameterGesture (QXVProcessorInterface* processorInterface)
    : QXVMessageListener (processorInterface), mProcessor (processorInterface)
{
}

QXVParameterGesture::~QXVParameterGesture()
{
    _endGesture();
    _unwatch();
}

void QXVParameterGesture::startDrag (juce::Component& heldComponent)
{
    // The press now holding the component, if a mouse holds it (a wheel step has none).
    int sourceIndex = -1;
    juce::Time pressTime;
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (source.isDragging() && source.getComponentUnderMouse() == &heldComponent)
        {
            sourceIndex = source.getIndex();
            pressTime = source.getLastMouseDownTime();
        }
    }

    if (mDepth > 0)
    {
        // Within the same press the drags nest; another press means the last one's release never
        // came, so that drag is over.
        if (mHeld.getComponent() == &heldComponent && sourceIndex == mSourceIndex && pressTime == mPressTime)
        {
            ++mDepth;
            return;
        }
        _reset();
    }

    mDepth = 1;
    mTakenAway = false;
    mHeld = &heldComponent;
    mSourceIndex = sourceIndex;
    mPressTime = pressTime;
    mWasShown = _isShownInWindow (heldComponent);
    mWasEnabled = heldComponent.isEnabled();
    mArea = _areaInWindow (heldComponent);
    _watch();

    if (! mListening)
    {
        mListening = true;
        if (mProcessor != nullptr && mProcessor->getMessageManagerInterface() != nullptr)
            for (const auto& identifier : LOAD_MESSAGES)
                listenToMessage (identifier);
    }
    startTimer (CHECK_INTERVAL_MS);
}

void QXVParameterGesture::beginGesture (QXVParameter& parameter)
{
    if (! isDragging() || mParameters.contains (&parameter))
        return;
    mParameters.add (&parameter);
    parameter.beginChangeGesture();
}

void QXVParameterGesture::endDrag()
{
    if (mDepth == 0 || --mDepth > 0)
        return;
    _reset();
}

void QXVParameterGesture::takeAway()
{
    _takeAway (true);
}

bool QXVParameterGesture::stillHeld()
{
    _check (true);
    return ! mTakenAway;
}

void QXVParameterGesture::_reset()
{
    _endGesture();
    _unwatch();
    stopTimer();
    mDepth = 0;
    mTakenAway = false;
    mHeld = nullptr;
    mSourceIndex = -1;
}

void QXVParameterGesture::_endGesture()
{
    for (auto* parameter : std::exchange (mParameters, {}))
        parameter->endChangeGesture();
}

void QXVParameterGesture::_takeAway (bool tellControl)
{
    if (! isDragging())
        return;
    mTakenAway = true;
    _endGesture();
    _unwatch();
    stopTimer();
    if (tellControl && onTakenAway)
        onTakenAway();
}

void QXVParameterGesture::_check (bool askWindowSystem)
{
    if (isDragging() && _hasLostHold (askWindowSystem))
        _takeAway (true);
}

bool QXVParameterGesture::_hasLostHold (bool askWindowSystem) const
{
    auto* held = mHeld.getComponent();
    if (held == nullptr)
        return true;
    if ((mWasShown && ! _isShownInWindow (*held)) || (mWasEnabled && ! held->isEnabled()) || _areaInWindow (*held) != mArea)
        return true;
    if (mSourceIndex < 0)
        return false;
    const auto* source = juce::Desktop::getInstance().getMouseSource (mSourceIndex);
    if (source == nullptr || ! source->isDragging() || source->getComponentUnderMouse() != held || source->getLastMouseDownTime() != mPressTime)
        return true;
    // JUCE still holds the press; the window system may know that its release went elsewhere.
    return askWindowSystem && QXVPointerButtons::query() == QXVPointerButtons::State::released;
}

juce::Rectangle<float> QXVParameterGesture::_areaInWindow (juce::Component& component)
{
    auto* window = component.getTopLevelComponent();
    return window->getLocalArea (&component, component.getLocalBounds().toFloat());
}

bool QXVParameterGesture::_isShownInWindow (const juce::Component& component)
{
    // Asks the window system nothing (juce::Component::isShowing asks X whether the window is
    // minimised), so it may run on every drag step.
    const juce::Component* c = &component;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return c->isVisible() && c->isOnDesktop();
}

void QXVParameterGesture::_watch()
{
    _unwatch();
    for (auto* c = mHeld.getComponent(); c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener (this);
        mWatched.add (c);
    }
}

void QXVParameterGesture::_unwatch()
{
    for (auto& c : mWatched)
        if (auto* component = c.getComponent())
            component->removeComponentListener (this);
    mWatched.clear();
}

void QXVParameterGesture::componentParentHierarchyChanged (juce::Component&)
{
    if (! isDragging())
        return;
    _check (false);
    // Still held: follow the component's new line of parents.
    if (isDragging())
        _watch();
}

void QXVParameterGesture::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    mWatched.removeIf ([&component] (const auto& c) { return c.getComponent() == &component || c.getComponent() == nullptr; });
    // The control, or the window holding it, goes: nothing of it is left to tell.
    _takeAway (false);
}

void QXVParameterGesture::messageReceived (const QXVMessage* message)
{
    if (message != nullptr && isDragging())
        for (const auto& identifier : LOAD_MESSAGES)
            if (message->identifier == identifier)
                _takeAway (true);
}
