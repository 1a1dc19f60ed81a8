/*
 * Reads a component's pixels back from the X server. It waits for pending paints to be shown,
 * converts the component's bounds to the window's physical pixels, and grabs that rectangle with
 * XGetImage. It then unpacks each pixel through the visual's channel masks into an RGB image. Any
 * failure on the way yields an invalid image.
 */
#include "ScreenCapture.h"
#include "DisplaySync.h"
#include "UiHarness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orbitone::test
{
namespace
{
// Counts the mask's trailing zero bits, the shift that brings a channel down to bit 0: 0xff00
// gives 8, and a zero mask gives 0.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

juce::Image captureOnScreen (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return {};
    if (! waitUntilPaintsAreShown (*peer, eventWaitMilliseconds))
        return {};

    const auto scale = peer->getPlatformScaleFactor();
    // Window-relative bounds scaled to physical pixels: a 100x50 component at (10, 20) with scale
    // 2 reads 200x100 at (20, 40).
    const auto area = (peer->getComponent().getLocalArea (&component, component.getLocalBounds()).toDouble() * scale).toNearestInt();
    if (area.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    XSync (display, False);
    auto* xImage = XGetImage (display, (::Window) peer->getNativeHandle(), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image;
    if (xImage != nullptr)
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const int redShift = shiftOf (xImage->red_mask), greenShift = shiftOf (xImage->green_mask), blueShift = shiftOf (xImage->blue_mask);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x, y,
                                  juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> redShift),
                                                (juce::uint8) ((pixel & xImage->green_mask) >> greenShift),
                                                (juce::uint8) ((pixel & xImage->blue_mask) >> blueShift)));
            }
        XDestroyImage (xImage);
    }
    XCloseDisplay (display);
    return image;
}
} // namespace orbitone::test
