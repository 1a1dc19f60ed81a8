#include "QXVFileDialogs.h"

#include "QXVEditorBase.h"
#include "QXVFileDialogPanel.h"
#include "frame/QXVLogger.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace
{
std::atomic<QXVFileDialogs*> installedDialogs { nullptr };

// The view a dialog covers: the outermost component below the editor that holds the asking
// component (the editor's main view, which carries the editor's scale), or the asking component's
// top-level component outside an editor.
juce::Component* findCoveredView (juce::Component& owner)
{
    auto* view = &owner;
    while (auto* parent = view->getParentComponent())
    {
        if (dynamic_cast<QXVEditorBase*> (parent) != nullptr)
            break;
        view = parent;
    }
    return view;
}

// The plug-in's own dialogs: a panel over the view of the component that asked. Each dialog is a
// session owned here, ended by its answer, by a later dialog over the same view, or at once and
// without an answer when its view or the component that asked is deleted. Answers reach their
// callbacks on a later turn of the message loop, once the click that gave them has returned.
class InEditorFileDialogs : public QXVFileDialogs,
                            private juce::ComponentListener,
                            private juce::AsyncUpdater
{
public:
    ~InEditorFileDialogs() override
    {
        cancelPendingUpdate();
        // Every editor is gone before the library is unloaded, and every session with it; one left
        // over would hold components of a processor that no longer exists, so it is not touched.
        for (auto& session : mSessions)
            (void) session->panel.release();
    }

    void launch (const Request& request, Callback callback) override
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (request.owner == nullptr || request.processorInterface == nullptr)
        {
            QXVLogger::writeToLogStatic ("A file dialog was asked for without an editor to show it in: \"" + request.title + "\"",
                                         QXVLogLevel::ERROR_LEVEL);
            return;
        }

        auto* view = findCoveredView (*request.owner);
        _endSessionsOver (view);

        auto session = std::make_unique<Session>();
        session->owner = request.owner;
        session->view = view;
        session->callback = std::move (callback);
        auto* opened = session.get();
        session->panel = std::make_unique<QXVFileDialogPanel> (request.processorInterface, request, [this, opened] (const Answer& answer) {
            opened->answered = true;
            opened->answer = answer;
            triggerAsyncUpdate();
        });
        view->addAndMakeVisible (*session->panel);
        session->panel->setBounds (view->getLocalBounds());
        session->panel->toFront (false);
        view->addComponentListener (this);
        request.owner->addComponentListener (this);
        mSessions.push_back (std::move (session));

        // The keyboard goes to the name field, or to the list in open mode.
        opened->panel->takeKeyboard();
    }

private:
    struct Session
    {
        juce::Component* owner = nullptr;
        juce::Component* view = nullptr;
        std::unique_ptr<QXVFileDialogPanel> panel;
        Callback callback;
        bool answered = false;
        Answer answer;
    };

    std::vector<std::unique_ptr<Session>> mSessions;

    // Takes the session out, with its panel and the listeners no other session needs.
    std::unique_ptr<Session> _take (std::vector<std::unique_ptr<Session>>::iterator position)
    {
        auto session = std::move (*position);
        mSessions.erase (position);
        for (auto* component : { session->owner, session->view })
        {
            const bool stillUsed = std::any_of (mSessions.begin(), mSessions.end(), [component] (const auto& other) {
                return other->owner == component || other->view == component;
            });
            if (! stillUsed)
                component->removeComponentListener (this);
        }
        session->panel.reset();
        return session;
    }

    void _endSessionsOver (juce::Component* view)
    {
        for (auto it = mSessions.begin(); it != mSessions.end();)
            if ((*it)->view == view)
                _take (it);
            else
                ++it;
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        for (auto it = mSessions.begin(); it != mSessions.end();)
            if ((*it)->owner == &component || (*it)->view == &component)
                _take (it);
            else
                ++it;
    }

    // The asking component taken out of the view: its dialog has nobody to answer.
    void componentParentHierarchyChanged (juce::Component& component) override
    {
        for (auto it = mSessions.begin(); it != mSessions.end();)
            if ((*it)->owner == &component && ! (*it)->view->isParentOf (&component) && (*it)->view != &component)
                _take (it);
            else
                ++it;
    }

    void componentMovedOrResized (juce::Component& component, bool, bool wasResized) override
    {
        if (wasResized)
            for (auto& session : mSessions)
                if (session->view == &component && session->panel != nullptr)
                    session->panel->setBounds (component.getLocalBounds());
    }

    void handleAsyncUpdate() override
    {
        for (auto it = mSessions.begin(); it != mSessions.end();)
        {
            if (! (*it)->answered)
            {
                ++it;
                continue;
            }
            auto session = _take (it);
            // The callback may open the next dialog: it runs once this one is gone.
            if (session->callback)
                session->callback (session->answer);
            it = mSessions.begin();
        }
    }
};
} // namespace

QXVFileDialogs::Answer::Answer (const juce::File& file)
{
    if (file != juce::File())
    {
        folder = file.getParentDirectory();
        fileName = file.getFileName().toStdString();
    }
}

juce::File QXVFileDialogs::childFile (const juce::File& folder, const juce::String& name)
{
    const auto path = folder.getFullPathName();
    return juce::File (path.endsWithChar ('/') ? path + name : path + "/" + name);
}

QXVFileDialogs& QXVFileDialogs::get()
{
    if (auto* dialogs = installedDialogs.load (std::memory_order_acquire))
        return *dialogs;
    static InEditorFileDialogs ownDialogs;
    return ownDialogs;
}

QXVFileDialogs* QXVFileDialogs::install (QXVFileDialogs* dialogs)
{
    return installedDialogs.exchange (dialogs, std::memory_order_acq_rel);
}

bool QXVFileDialogs::isUtf8 (const std::string& bytes)
{
    size_t i = 0;
    while (i < bytes.size())
    {
        const auto lead = (unsigned char) bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned int lowest = 0, codePoint = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            lowest = 0x80;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            lowest = 0x800;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            lowest = 0x10000;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }
        if (i + (size_t) extra >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) bytes[i + (size_t) k];
            if ((next & 0xc0u) != 0x80u)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

bool QXVFileDialogs::hasExtension (const std::string& name, const std::string& extension)
{
    if (extension.size() > name.size())
        return false;
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    return std::equal (extension.rbegin(), extension.rend(), name.rbegin(), [&lower] (char a, char b) { return lower (a) == lower (b); });
}

juce::String QXVFileDialogs::displayNameOf (const std::string& bytes)
{
    if (isUtf8 (bytes))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    juce::String text;
    text.preallocateBytes (bytes.size() * 2);
    for (const auto byte : bytes)
        text += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
    return text;
}
