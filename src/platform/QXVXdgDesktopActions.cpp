#include "QXVXdgDesktopActions.h"

namespace
{
juce::StringArray xdgOpen (const juce::String& target)
{
    // A target that could be read as an option is never handed over.
    if (target.isEmpty() || target.startsWithChar ('-'))
        return {};
    return { "xdg-open", target };
}
} // namespace

juce::StringArray QXVXdgDesktopActions::getRevealCommand (const juce::File& fileOrFolder)
{
    // A file manager cannot be asked over xdg-open to select a file, so a file shows its folder.
    if (fileOrFolder == juce::File())
        return {};
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    return xdgOpen (folder.getFullPathName());
}

juce::StringArray QXVXdgDesktopActions::getOpenUrlCommand (const juce::URL& url)
{
    return xdgOpen (url.toString (true));
}

juce::StringArray QXVXdgDesktopActions::getOpenFileCommand (const juce::File& file)
{
    if (file == juce::File())
        return {};
    return xdgOpen (file.getFullPathName());
}

void QXVXdgDesktopActions::revealToUser (const juce::File& fileOrFolder) { _run (getRevealCommand (fileOrFolder)); }

void QXVXdgDesktopActions::openUrl (const juce::URL& url) { _run (getOpenUrlCommand (url)); }

void QXVXdgDesktopActions::openFile (const juce::File& file) { _run (getOpenFileCommand (file)); }

void QXVXdgDesktopActions::_run (const juce::StringArray& command)
{
    if (command.isEmpty())
        return;

    const std::scoped_lock lock (mProcessesLock);

    // isRunning reaps a finished process, so ended ones are collected here.
    mProcesses.erase (std::remove_if (mProcesses.begin(), mProcesses.end(), [] (const auto& process) { return ! process->isRunning(); }),
                      mProcesses.end());

    auto process = std::make_unique<juce::ChildProcess>();
    if (process->start (command, 0))
        mProcesses.push_back (std::move (process));
}
