#include "QXVXdgDesktopActions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

void QXVXdgDesktopActions::revealToUser (const juce::File& fileOrFolder) { runDetached (getRevealCommand (fileOrFolder)); }

void QXVXdgDesktopActions::openUrl (const juce::URL& url) { runDetached (getOpenUrlCommand (url)); }

bool QXVXdgDesktopActions::openFile (const juce::File& file) { return runDetached (getOpenFileCommand (file)); }

namespace
{
// The program's path: as given when it names one, else the first executable of that name on PATH.
std::string findProgram (const juce::String& name)
{
    if (name.containsChar ('/'))
        return ::access (name.toRawUTF8(), X_OK) == 0 ? name.toStdString() : std::string();
    const char* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? juce::String::fromUTF8 (path) : juce::String(), ":", ""))
    {
        const auto candidate = (folder.isEmpty() ? juce::String (".") : folder) + "/" + name;
        if (::access (candidate.toRawUTF8(), X_OK) == 0)
            return candidate.toStdString();
    }
    return {};
}
} // namespace

bool QXVXdgDesktopActions::runDetached (const juce::StringArray& command)
{
    if (command.isEmpty())
        return false;
    const auto program = findProgram (command[0]);
    if (program.empty())
        return false;

    // Everything the children use is made before the fork: after it, a child of a threaded host may
    // only make calls that are safe in a signal handler.
    std::vector<std::string> arguments;
    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    const int nowhere = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere < 0)
        return false;
    const long openLimit = ::sysconf (_SC_OPEN_MAX);
    const int lastDescriptor = openLimit > 0 && openLimit < 65536 ? (int) openLimit - 1 : 65535;

    const pid_t helper = ::fork();
    if (helper == 0)
    {
        if (::fork() == 0)
        {
            ::setsid();
            ::dup2 (nowhere, 0);
            ::dup2 (nowhere, 1);
            ::dup2 (nowhere, 2);
            if (::syscall (SYS_close_range, 3u, ~0u, 0u) != 0)
                for (int descriptor = 3; descriptor <= lastDescriptor; ++descriptor)
                    ::close (descriptor);
            ::execv (program.c_str(), argv.data());
            ::_exit (127);
        }
        ::_exit (0);
    }
    ::close (nowhere);
    if (helper < 0)
        return false;

    // The helper only forks and leaves; should it not be done within a second, it is left to end
    // unwaited rather than hold the caller.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        int status = 0;
        const auto ended = ::waitpid (helper, &status, WNOHANG);
        if (ended == helper || (ended < 0 && errno != EINTR))
            return true;
        ::usleep (1000);
    }
    return true;
}
