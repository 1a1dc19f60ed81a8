#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Open and save dialogs. Every dialog goes through the one installed instance, so tests can
// install a stand-in that answers without a window. Dialogs are asynchronous: the callback runs
// later on the message thread with the chosen file, or with an empty file when the user cancels.
class QXVFileDialogs
{
public:
    struct Request
    {
        juce::String title;
        juce::File initialLocation;
        juce::String filePatterns;    // e.g. "*.wav;*.aif", empty for any file
        int flags = 0;                // juce::FileBrowserComponent::FileChooserFlags
    };

    using Callback = std::function<void (const juce::File& chosen)>;

    virtual ~QXVFileDialogs() = default;

    // Shows the dialog; a dialog launched while another is open replaces it (the first one's
    // callback never runs).
    virtual void launch (const Request& request, Callback callback) = 0;

    // The installed dialogs, or the system's own when none are installed.
    static QXVFileDialogs& get();

    // Installs other dialogs (nullptr restores the system's) and returns the ones installed before.
    // The caller keeps ownership and must restore the previous ones before deleting its own.
    static QXVFileDialogs* install (QXVFileDialogs* dialogs);
};
