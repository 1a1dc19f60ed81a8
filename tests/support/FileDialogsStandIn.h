#pragma once

#include "ui/toolkit/QXVFileDialogs.h"

#include <vector>

namespace orbitone::test
{
// Installed for its lifetime in place of the desktop's dialogs: records every request and keeps
// the open dialog's callback until the test answers it. The answer reaches the callback
// asynchronously, on a later turn of the message loop, as the desktop's dialog does.
class FileDialogsStandIn : public QXVFileDialogs
{
public:
    FileDialogsStandIn() : mPrevious (QXVFileDialogs::install (this)) {}
    ~FileDialogsStandIn() override { QXVFileDialogs::install (mPrevious); }
    FileDialogsStandIn (const FileDialogsStandIn&) = delete;
    FileDialogsStandIn& operator= (const FileDialogsStandIn&) = delete;

    void launch (const Request& request, Callback callback) override;

    const std::vector<Request>& getRequests() const noexcept { return mRequests; }
    bool isOpen() const noexcept { return mOpen != nullptr; }

    // Answers the open dialog with a file, or as cancelled; false when no dialog is open.
    bool choose (const juce::File& file) { return choose (Answer (file)); }
    // With a name given by its bytes, as the dialog answers for a name it listed.
    bool choose (const Answer& answer);
    bool cancel() { return choose (Answer()); }

private:
    QXVFileDialogs* const mPrevious;
    std::vector<Request> mRequests;
    std::shared_ptr<Callback> mOpen;
    // Answers still on their way share this flag, so none outlives the stand-in.
    std::shared_ptr<bool> mAlive = std::make_shared<bool> (true);
};
} // namespace orbitone::test
