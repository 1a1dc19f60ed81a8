/*
 * Reads back what the X server holds for a component's native window, through an X connection that
 * each call opens and closes. grabWindowPixels copies the window's pixels into an ARGB image, and
 * isViewable asks only for its map state. Both start from the component's peer, so a component
 * that is not on the desktop gives an empty image or false.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orbitone::test
{
juce::Image grabWindowPixels (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return {};
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};
    juce::Image image;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.width > 0 && attributes.height > 0)
    {
        // XGetImage returns null when the read fails, and the image then stays empty. Each pixel
        // value's low three bytes are taken as red, green and blue, and the three-argument Colour
        // makes every pixel fully opaque.
        if (auto* pixels = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            image = juce::Image (juce::Image::ARGB, attributes.width, attributes.height, false);
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x)
                {
                    const auto value = XGetPixel (pixels, x, y);
                    data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xFF), (juce::uint8) ((value >> 8) & 0xFF),
                                                             (juce::uint8) (value & 0xFF)));
                }
            XDestroyImage (pixels);
        }
    }
    XCloseDisplay (display);
    return image;
}

bool isViewable (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return false;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    const bool viewable = XGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes) != 0
                          && attributes.map_state == IsViewable;
    XCloseDisplay (display);
    return viewable;
}
} // namespace orbitone::test
