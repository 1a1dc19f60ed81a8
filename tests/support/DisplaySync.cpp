// Only this file sees JUCE's X11 declarations (and the macros Xlib brings along).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DisplaySync.h"

#include "TestEnvironment.h"

namespace orbitone::test
{
namespace
{
// Syncs JUCE's connection, so the server's confirmations of finished paints are read, and counts
// the paints of the window still unconfirmed.
int unconfirmedPaints (juce::XWindowSystem& windowSystem, ::Window window)
{
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (windowSystem.getDisplay(), False);
    }
    windowSystem.processPendingPaintsForWindow (window);
    return windowSystem.getNumPaintsPendingForWindow (window);
}
} // namespace

bool waitUntilPaintsAreShown (juce::ComponentPeer& peer, int timeoutMilliseconds)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;
    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    // JUCE paints nothing while the server has not confirmed its last paint: that one first, then
    // what waits to be painted, then that paint.
    const auto shown = [&] { return unconfirmedPaints (*windowSystem, window) == 0; };
    if (! waitUntil (shown, timeoutMilliseconds))
        return false;
    peer.performAnyPendingRepaintsNow();
    return waitUntil (shown, timeoutMilliseconds);
}
} // namespace orbitone::test
