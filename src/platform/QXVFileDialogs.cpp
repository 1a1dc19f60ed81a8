#include "QXVFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace
{
std::atomic<QXVFileDialogs*> installedDialogs { nullptr };

// The desktop's own dialog. The chooser must outlive its asynchronous answer, so the open one is
// kept here until the next launch replaces it.
class SystemFileDialogs : public QXVFileDialogs
{
public:
    void launch (const Request& request, Callback callback) override
    {
        JUCE_ASSERT_MESSAGE_THREAD
        mChooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.filePatterns);
        auto* chooser = mChooser.get();
        chooser->launchAsync (request.flags, [this, chooser, callback = std::move (callback)] (const juce::FileChooser& answered) {
            if (mChooser.get() != chooser)
                return; // replaced by a later dialog
            if (callback)
                callback (answered.getResult());
        });
    }

private:
    std::unique_ptr<juce::FileChooser> mChooser;
};
} // namespace

QXVFileDialogs& QXVFileDialogs::get()
{
    if (auto* dialogs = installedDialogs.load (std::memory_order_acquire))
        return *dialogs;
    static SystemFileDialogs systemDialogs;
    return systemDialogs;
}

QXVFileDialogs* QXVFileDialogs::install (QXVFileDialogs* dialogs)
{
    return installedDialogs.exchange (dialogs, std::memory_order_acq_rel);
}
