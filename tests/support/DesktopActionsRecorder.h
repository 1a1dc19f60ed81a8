/*
 * A QXVDesktopActions that installs itself on construction and hands what install returned back to
 * install on destruction. Each of the three overrides turns its argument into text and appends a
 * Request under a mutex. getRequests returns a copy taken under that mutex, so a test can read
 * while other threads still record.
 */
#pragma once

#include "platform/QXVDesktopActions.h"

#include <mutex>
#include <vector>

namespace orbitone::test
{
// Installed for its lifetime in place of the system's desktop actions: records every request and
// starts no process.
class DesktopActionsRecorder : public QXVDesktopActions
{
public:
    enum class Action
    {
        Reveal,
        OpenUrl,
        OpenFile
    };

    struct Request
    {
        Action action;
        juce::String target; // a full path, or the address as text
        bool operator== (const Request& other) const { return action == other.action && target == other.target; }
    };

    DesktopActionsRecorder() : mPrevious (QXVDesktopActions::install (this)) {}
    ~DesktopActionsRecorder() override { QXVDesktopActions::install (mPrevious); }

    void revealToUser (const juce::File& fileOrFolder) override { _record ({ Action::Reveal, fileOrFolder.getFullPathName() }); }
    // The true argument makes the text include the URL's parameters.
    void openUrl (const juce::URL& url) override { _record ({ Action::OpenUrl, url.toString (true) }); }
    void openFile (const juce::File& file) override { _record ({ Action::OpenFile, file.getFullPathName() }); }

    std::vector<Request> getRequests() const
    {
        const std::scoped_lock lock (mLock);
        return mRequests;
    }

private:
    void _record (Request request)
    {
        const std::scoped_lock lock (mLock);
        mRequests.push_back (std::move (request));
    }

    QXVDesktopActions* const mPrevious;
    mutable std::mutex mLock;
    std::vector<Request> mRequests;
};

inline std::ostream& operator<< (std::ostream& stream, const DesktopActionsRecorder::Request& request)
{
    // Indexed by the Action's value, so the names must follow the order Reveal, OpenUrl, OpenFile.
    static const char* const names[] = { "reveal", "open url", "open file" };
    return stream << names[(int) request.action] << " " << request.target;
}
} // namespace orbitone::test
