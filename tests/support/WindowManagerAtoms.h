#pragma once

namespace orbitone::test
{
// Creates the window-manager atoms JUCE needs on the test display, before JUCE starts, and keeps
// them alive until destroyed (after JUCE has shut down).
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* mDisplay = nullptr;
};
} // namespace orbitone::test
