#pragma once

#include <juce_core/juce_core.h>

// What the program asks of the desktop: show a file in the file manager, open a web address in the
// default browser, open a file (an installer package) with its default application. Every such
// request goes through the one installed instance, so tests can install a recorder that starts no
// process. Results are not reported: the desktop answers asynchronously, if at all.
class QXVDesktopActions
{
public:
    virtual ~QXVDesktopActions() = default;

    // Shows a folder, or the folder that holds a file.
    virtual void revealToUser (const juce::File& fileOrFolder) = 0;
    virtual void openUrl (const juce::URL& url) = 0;
    virtual void openFile (const juce::File& file) = 0;

    // The installed actions, or the system's own when none are installed.
    static QXVDesktopActions& get();

    // Installs other actions (nullptr restores the system's) and returns the ones installed before.
    // The caller keeps ownership and must restore the previous ones before deleting its own.
    static QXVDesktopActions* install (QXVDesktopActions* actions);
};
