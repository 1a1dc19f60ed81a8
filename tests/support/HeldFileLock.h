#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitone::test
{
// Another process that takes a flock on a file (exclusive, or shared with LOCK_SH) and keeps it until
// this object goes, as a frozen or debugged host, or one on a hung network home, keeps the settings
// lock. The child ends with this process, however that ends.
class HeldFileLock
{
public:
    explicit HeldFileLock (const juce::File& file, int operation = LOCK_EX)
    {
        // Everything the child needs is made before the fork: it only makes system calls.
        const std::string path = file.getFullPathName().toStdString();
        int ready[2];
        if (::pipe2 (ready, O_CLOEXEC) != 0)
            return;

        const auto parent = ::getpid();
        mChild = ::fork();
        if (mChild == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit (1);
            const int descriptor = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            const char taken = descriptor >= 0 && ::flock (descriptor, operation) == 0 ? 1 : 0;
            (void) ! ::write (ready[1], &taken, 1);
            for (;;)
                ::pause();
        }

        ::close (ready[1]);
        char taken = 0;
        if (mChild > 0 && ::read (ready[0], &taken, 1) == 1)
            mHeld = taken == 1;
        ::close (ready[0]);
    }

    ~HeldFileLock() { release(); }

    // Whether the child took the lock.
    bool isHeld() const noexcept { return mHeld; }

    // Whether the child still runs, and so still holds the lock.
    bool isStillHeld()
    {
        if (mChild <= 0)
            return false;
        int status = 0;
        if (::waitpid (mChild, &status, WNOHANG) == 0)
            return mHeld;
        // Reaped, or gone: its pid may soon be another process's, which release() must not kill.
        mChild = -1;
        mHeld = false;
        return false;
    }

    // Ends the child: the system drops its lock.
    void release()
    {
        if (mChild > 0)
        {
            ::kill (mChild, SIGKILL);
            ::waitpid (mChild, nullptr, 0);
            mChild = -1;
        }
    }

    HeldFileLock (const HeldFileLock&) = delete;
    HeldFileLock& operator= (const HeldFileLock&) = delete;

private:
    pid_t mChild = -1;
    bool mHeld = false;
};
} // namespace orbitone::test
