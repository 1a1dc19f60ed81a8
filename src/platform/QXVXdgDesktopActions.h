#pragma once

#include "QXVDesktopActions.h"

#include <memory>
#include <mutex>
#include <vector>

// The desktop actions of a Linux desktop: each one runs "xdg-open" with its target as a single
// argument (never through a shell, so no path or address is ever interpreted). Started processes
// are kept until they have ended, so none is left behind as a zombie of the host.
class QXVXdgDesktopActions : public QXVDesktopActions
{
public:
    QXVXdgDesktopActions() = default;
    ~QXVXdgDesktopActions() override = default;

    void revealToUser (const juce::File& fileOrFolder) override;
    void openUrl (const juce::URL& url) override;
    void openFile (const juce::File& file) override;

    // The argument list an action runs, empty when there is nothing to open.
    static juce::StringArray getRevealCommand (const juce::File& fileOrFolder);
    static juce::StringArray getOpenUrlCommand (const juce::URL& url);
    static juce::StringArray getOpenFileCommand (const juce::File& file);

private:
    void _run (const juce::StringArray& command);

    std::mutex mProcessesLock;
    std::vector<std::unique_ptr<juce::ChildProcess>> mProcesses;
};
