#pragma once

#include <juce_graphics/juce_graphics.h>

#include <set>

namespace orbitone::test
{
// The display's real pointer, moved and pressed by the X server itself through its XTest
// extension, on a connection of its own: the events reach a window exactly as a user's would,
// through the window's connection and nothing of the test's. Positions are physical screen pixels.
class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();

    // False without a display or without the extension.
    bool isAvailable() const noexcept { return mDisplay != nullptr; }

    // Each returns once the server has made the event.
    void moveTo (juce::Point<int> screenPosition);
    // X's button numbers: 1 left, 3 right. A press and its release, back to back.
    void click (int button);

    // How many pop-up windows (override-redirect children of the root: menus) the server has made
    // since the last call. It sees a menu that opened even where the toolkit closed it again before
    // a test looked.
    int takeNewPopupWindowCount();
    // How many pop-up windows the server shows now. A press made while a closed menu's window is
    // still mapped there would land on it.
    int countMappedPopupWindows();

private:
    void _button (int button, bool down);
    void _readEvents();

    void* mDisplay = nullptr;
    int mNewPopupWindows = 0;
    std::set<unsigned long> mMappedPopupWindows;
};
} // namespace orbitone::test
