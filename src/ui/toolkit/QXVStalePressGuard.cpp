#include "QXVStalePressGuard.h"

#include "platform/QXVPointerButtons.h"
#include "platform/QXVWindowSystemEvents.h"

#include <optional>

namespace
{
juce::ComponentPeer* anyPeer()
{
    return juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer (0) : nullptr;
}

// Hands the source a release at no window (JUCE's own off-screen spot): the control it pressed
// gets its mouse-up there, and the next press starts afresh.
bool release (const juce::MouseInputSource& source, juce::ComponentPeer* peer)
{
    if (peer == nullptr)
        peer = anyPeer();
    if (peer == nullptr)
        return false;

    // JUCE's remembered buttons go too, or the next pointer event would press again.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    peer->handleMouseEvent (source.getType(), peer->globalToLocal (juce::MouseInputSource::offscreenMousePos),
                            juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis(), {}, source.getIndex());
    return true;
}
} // namespace

QXVStalePressGuard::QXVStalePressGuard (juce::Component& window) : mWindow (window)
{
    mWindow.addMouseListener (this, true);
}

QXVStalePressGuard::~QXVStalePressGuard()
{
    mWindow.removeMouseListener (this);
}

bool QXVStalePressGuard::endStalePresses (bool lookAtWindows)
{
    bool ended = false;
    std::optional<QXVPointerButtons::State> buttons;

    // A copy: a release may change JUCE's list.
    const auto sources = juce::Desktop::getInstance().getMouseSources();
    for (const auto& source : sources)
    {
        if (! source.isMouse() || ! source.isDragging())
            continue;

        auto* component = source.getComponentUnderMouse();
        auto* peer = component != nullptr ? component->getPeer() : nullptr;
        bool stale = lookAtWindows && peer != nullptr && ! QXVPointerButtons::isViewable (*peer);
        if (! stale)
        {
            if (! buttons.has_value())
                buttons = QXVPointerButtons::query();
            stale = *buttons == QXVPointerButtons::State::released;
        }
        if (stale && release (source, peer))
            ended = true;
    }
    return ended;
}

void QXVStalePressGuard::Watch::start()
{
    // A press left over from a window that closed while it was held is ended at the first look.
    if (! isTimerRunning())
        startTimer (CHECK_INTERVAL_MS);
}

void QXVStalePressGuard::Watch::timerCallback()
{
    if (juce::Desktop::getInstance().getNumDraggingMouseSources() == 0)
    {
        stopTimer();
        return;
    }
    endStalePresses (true);
    // The questions read what the window system had sent into its queue, where JUCE only looks
    // once new input arrives.
    QXVWindowSystemEvents::wakeForQueuedEvents (anyPeer());
}

void QXVStalePressGuard::mouseDown (const juce::MouseEvent&)
{
    mWatch->start();
}

void QXVStalePressGuard::mouseDrag (const juce::MouseEvent&)
{
    // After the control has seen the event, before the next: a drag no button makes ends here.
    endStalePresses (false);
}
