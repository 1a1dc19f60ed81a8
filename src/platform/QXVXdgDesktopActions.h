#pragma once

#include "QXVDesktopActions.h"


// The desktop actions of a Linux desktop: each one runs "xdg-open" with its target as a single
// argument (never through a shell, so no path or address is ever interpreted). The opener is handed
// to the system at once: started through a helper process that ends as soon as it has started it,
// so nothing of it is the host's to wait for or reap, and with nothing of the host's open but
// standard input, output and error, which lead nowhere (a host's sockets, devices and files stay its
// own).
class QXVXdgDesktopActions : public QXVDesktopActions
{
public:
    QXVXdgDesktopActions() = default;
    ~QXVXdgDesktopActions() override = default;

    void revealToUser (const juce::File& fileOrFolder) override;
    void openUrl (const juce::URL& url) override;
    bool openFile (const juce::File& file) override;

    // The argument list an action runs, empty when there is nothing to open.
    static juce::StringArray getRevealCommand (const juce::File& fileOrFolder);
    static juce::StringArray getOpenUrlCommand (const juce::URL& url);
    static juce::StringArray getOpenFileCommand (const juce::File& file);

    // Starts the program (found on PATH unless given as a path) with these arguments, detached as
    // above; false when it cannot be found or started. The helper's end is waited for, briefly.
    static bool runDetached (const juce::StringArray& command);
};
