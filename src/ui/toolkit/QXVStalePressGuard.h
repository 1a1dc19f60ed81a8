#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE on X11 ends a press only when its release reaches one of JUCE's windows. A release made
// while the window was unmapped (a desktop switch, a minimise), after the window closed, or after
// another client took the pointer reaches none: JUCE goes on believing the button held, the control
// under that press follows the bare pointer as if dragged, and the next press anywhere in the
// process counts as that press's release and is lost.
//
// The guard ends such a press as its release would, at no window of ours, which every control
// answers as a release elsewhere (a drag ends, a click does not happen). It ends a press once the
// window system sees no button held and no release on its way, and a press whose window can no
// longer be seen. Each editor window has one, which looks after every drag event in the window; one
// watch shared by the process's guards looks every CHECK_INTERVAL_MS while a press is held, also
// after the window that had it closed. Message thread only.
class QXVStalePressGuard : private juce::MouseListener
{
public:
    explicit QXVStalePressGuard (juce::Component& window);
    ~QXVStalePressGuard() override;

    // Ends every press no button holds any more; with lookAtWindows also every press whose window
    // cannot be seen. True when it ended one.
    static bool endStalePresses (bool lookAtWindows);

    static constexpr int CHECK_INTERVAL_MS = 50;

private:
    // Looks while any press is held.
    class Watch : private juce::Timer
    {
    public:
        Watch() { start(); }
        void start();

    private:
        void timerCallback() override;
    };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    juce::Component& mWindow;
    juce::SharedResourcePointer<Watch> mWatch;

    JUCE_DECLARE_NON_COPYABLE (QXVStalePressGuard)
};
