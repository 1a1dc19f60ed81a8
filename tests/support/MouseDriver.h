#pragma once

#include "platform/QXVPointerButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orbitone::test
{
// Drives the mouse of one top-level window through its peer, the way the windowing system does,
// so that scaling, hit tests, drag thresholds and click counts are JUCE's own. Positions are in
// the coordinates of any component inside the window. Every event carries an event time, as the
// display stamps it when the user acts: each call starts no earlier than the real clock (JUCE
// stamps its own synthetic moves with it), and the events of one gesture (a click, a double
// click, a drag) keep their spacing of a few milliseconds however late a busy machine delivers
// them, so a click never turns into a long press. Separate presses lie further apart than the
// double-click timeout, so only doubleClick makes a double click.
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& window) : mWindow (window) {}
    // A driver that goes with its window holding a button leaves no button held for the next one.
    ~MouseDriver();

    void move (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    // Rests the mouse on a spot: moves there and puts the display's real pointer there too. JUCE
    // asks the real pointer whenever a button re-reads its hover (on focus, visibility and enablement
    // changes), so a hover that must outlast such a change needs both. No button may be held.
    void hover (juce::Component& target, juce::Point<float> position);
    void press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {},
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    // Moves with the pressed buttons held, in equal steps from the last position.
    void dragTo (juce::Component& target, juce::Point<float> position, int steps = 8, juce::ModifierKeys keys = {});
    void release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    // The buttons go up where no window hears it (a release made while the window was hidden or
    // after it closed): nothing is sent, and JUCE goes on believing them held.
    void releaseElsewhere() { _setButtons ({}); }

    // What the window system reports of the buttons in tests (TestMain makes it so): held while a
    // driver holds one, else what the display says (tests that press its real pointer).
    static QXVPointerButtons::State windowSystemButtons();

    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {},
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void rightClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    // A right press, held. JUCE takes a release over a menu that has been up for a quarter of a second
    // as a choice of the item under the pointer: where a context menu opens with an item under the
    // pointer, a right click whose release a busy machine delays chooses that item. Tests look at
    // such a menu while the press is held, then release.
    void rightPress (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        press (target, position, keys, juce::ModifierKeys::rightButtonModifier);
    }
    void doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys = {});
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys = {},
               int steps = 8);

    // One notch of a wheel is 1/8 in JUCE's units; positive deltaY scrolls up.
    void wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX = 0.0f,
                juce::ModifierKeys keys = {});

    // Lets the given time pass before the next event.
    void wait (int milliseconds) { mTime += milliseconds; }
    juce::int64 lastEventTime() const noexcept { return mTime; }

private:
    juce::ComponentPeer& _peer() const;
    juce::Point<float> _inPeer (juce::Component& target, juce::Point<float> position) const;
    // Brings the event time level with the real clock, at the start of a gesture.
    void _levelWithClock();
    void _send (juce::Point<float> positionInPeer, juce::ModifierKeys modifiers, int millisecondsAfterLast);
    void _setButtons (juce::ModifierKeys buttons);
    // The steps of the gestures, without levelling the time in between.
    void _press (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys, juce::ModifierKeys buttons);
    void _dragTo (juce::Component& target, juce::Point<float> position, int steps, juce::ModifierKeys keys);
    void _release (juce::Component& target, juce::Point<float> position, juce::ModifierKeys keys);

    juce::Component& mWindow;
    juce::int64 mTime = juce::Time::currentTimeMillis();
    juce::ModifierKeys mButtons;
    juce::Point<float> mLastPosition { -1.0f, -1.0f };
};
} // namespace orbitone::test
