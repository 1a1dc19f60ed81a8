#include "MouseDriver.h"

#include "PointerWarp.h"
#include "TestEnvironment.h"

namespace orbitone::test
{
namespace
{
constexpr int gestureStep = 10; // milliseconds between the events of one gesture

// One mouse for the whole test process, whichever window's driver moves it.
bool anyButtonHeld = false;
} // namespace

QXVPointerButtons::State MouseDriver::windowSystemButtons()
{
    return anyButtonHeld ? QXVPointerButtons::State::held : QXVPointerButtons::queryWindowSystem();
}

MouseDriver::~MouseDriver()
{
    if (mButtons.isAnyMouseButtonDown())
        anyButtonHeld = false;
}

void MouseDriver::_setButtons (juce::ModifierKeys buttons)
{
    mButtons = buttons.withOnlyMouseButtons();
    anyButtonHeld = mButtons.isAnyMouseButtonDown();
}

juce::ComponentPeer& MouseDriver::_peer() const
{
    auto* peer = mWindow.getPeer();
    jassert (peer != nullptr); // the window must be on the desktop
    return *peer;
}

juce::Point<float> MouseDriver::_inPeer (juce::Component& target, juce::Point<float> position) const
{
    // The peer works in the window's own, unscaled coordinates.
    return mWindow.getLocalPoint (&target, position);
}

void MouseDriver::_levelWithClock()
{
    // JUCE stamps its synthetic moves with the later of the last event's time and the real clock.
    mTime = juce::jmax (mTime, juce::Time::currentTimeMillis());
}

void MouseDriver::_send (juce::Point<float> positionInPeer, juce::ModifierKeys modifiers, int millisecondsAfterLast)
{
    mTime += millisecondsAfterLast;
    mLastPosition = positionInPeer;
    // The X11 peer publishes the modifiers before it dispatches, so code reading the current
    // modifiers sees what the event carries.
    juce::ModifierKeys::currentModifiers = modifiers;
    _peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, modifiers,
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, mTime);
    // Keys count as held only while a button is: nothing leaks into the next gesture or test.
    if (! mButtons.isAnyMouseButtonDown())
        juce::ModifierKeys::currentModifiers = {};
}

void MouseDriver::move (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    _levelWithClock();
    _send (_inPeer (target, position), keys.withFlags (mButtons.getRawFlags()), gestureStep);
}

void MouseDriver::hover (juce::Component& target, juce::Point<float> position)
{
    jassert (! mButtons.isAnyMouseButtonDown()); // the display's own motion event carries no button
    const auto onScreen = (target.localPointToGlobal (position) * juce::Desktop::getInstance().getGlobalScaleFactor()).roundToInt();
    warpPointerTo (onScreen.x, onScreen.y);
    move (target, position);
    // The display reports the warp as a motion to the same spot, which changes nothing once it arrives.
    waitUntil ([&] { return juce::Desktop::getMousePosition() == target.localPointToGlobal (position).roundToInt(); }, 1000);
}

void MouseDriver::press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys, juce::ModifierKeys buttons)
{
    _levelWithClock();
    _press (target, position, keys, buttons);
}

void MouseDriver::_press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys, juce::ModifierKeys buttons)
{
    const auto at = _inPeer (target, position);
    if (at != mLastPosition)
        _send (at, keys, gestureStep);
    // A fresh press comes later than the double-click timeout after the last one.
    mTime += juce::MouseEvent::getDoubleClickTimeout() + 100;
    _setButtons (buttons);
    _send (at, keys.withFlags (mButtons.getRawFlags()), 0);
}

void MouseDriver::dragTo (juce::Component& target, juce::Point<float> position, int steps, juce::ModifierKeys keys)
{
    _levelWithClock();
    _dragTo (target, position, steps, keys);
}

void MouseDriver::_dragTo (juce::Component& target, juce::Point<float> position, int steps, juce::ModifierKeys keys)
{
    const auto from = mLastPosition;
    const auto to = _inPeer (target, position);
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
        _send (from + (to - from) * ((float) i / (float) steps), keys.withFlags (mButtons.getRawFlags()), gestureStep);
}

void MouseDriver::release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    _levelWithClock();
    _release (target, position, keys);
}

void MouseDriver::_release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    const auto at = _inPeer (target, position);
    if (at != mLastPosition)
        _send (at, keys.withFlags (mButtons.getRawFlags()), gestureStep);
    _setButtons ({});
    _send (at, keys, gestureStep);
}

void MouseDriver::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys, juce::ModifierKeys buttons)
{
    _levelWithClock();
    _press (target, position, keys, buttons);
    _release (target, position, keys);
}

void MouseDriver::rightClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    click (target, position, keys, juce::ModifierKeys::rightButtonModifier);
}

void MouseDriver::doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys)
{
    _levelWithClock();
    _press (target, position, keys, juce::ModifierKeys::leftButtonModifier);
    _release (target, position, keys);
    // The second press well inside the double-click timeout, at the same place.
    const auto at = _inPeer (target, position);
    _setButtons (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    _send (at, keys.withFlags (mButtons.getRawFlags()), gestureStep * 5);
    _setButtons ({});
    _send (at, keys, gestureStep);
}

void MouseDriver::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys, int steps)
{
    _levelWithClock();
    _press (target, from, keys, juce::ModifierKeys::leftButtonModifier);
    _dragTo (target, to, steps, keys);
    _release (target, to, keys);
}

void MouseDriver::wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX, juce::ModifierKeys keys)
{
    _levelWithClock();
    const auto at = _inPeer (target, position);
    if (at != mLastPosition)
        _send (at, keys, gestureStep);
    mTime += gestureStep;
    juce::ModifierKeys::currentModifiers = keys;
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    _peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, mTime, details);
    juce::ModifierKeys::currentModifiers = mButtons;
}
} // namespace orbitone::test
