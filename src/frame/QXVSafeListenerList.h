#pragma once

#include "QXVLogLevel.h"
#include "QXVLogger.h"
#include <functional>
#include <juce_events/juce_events.h>

// The listener list of model objects whose state changes on any thread while their observers live on
// the message thread. Notifications run there: at once when the caller is already on it, otherwise
// through one asynchronous call each. A notification that arrives after the list (and so its owner)
// died writes an error line instead of calling into freed memory.
//
// Listeners are called in the order they were added. Add and remove them on the message thread only,
// the one thread that walks the list.
template <typename Listener>
class QXVSafeListenerList
{
public:
    using Callback = std::function<void (Listener&)>;

    QXVSafeListenerList()
    {
        // Notifications make weak references from any thread; create the shared part before any can.
        juce::WeakReference<QXVSafeListenerList> createSharedPart (this);
    }

    ~QXVSafeListenerList() { masterReference.clear(); }

    void add (Listener* listener)
    {
        if (listener != nullptr)
            mListeners.addIfNotAlreadyThere (listener);
    }

    void remove (Listener* listener) { mListeners.removeFirstMatchingValue (listener); }
    int size() const noexcept { return mListeners.size(); }
    bool contains (Listener* listener) const noexcept { return mListeners.contains (listener); }

    void callExcludingOnMessageThread (Listener* excluded, Callback callback, bool alwaysAsync = false)
    {
        juce::WeakReference<QXVSafeListenerList> weakList (this);
        auto notify = [weakList, excluded, callback = std::move (callback)] { _run (weakList, excluded, callback); };

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (! alwaysAsync && messageManager != nullptr && messageManager->isThisTheMessageThread())
            notify();
        else
            juce::MessageManager::callAsync (std::move (notify));
    }

    static inline const juce::String deletedListMessage { "QXVSafeListenerList reports an attempted list call after deletion." };

private:
    juce::Array<Listener*> mListeners;

    static void _run (const juce::WeakReference<QXVSafeListenerList>& weakList, Listener* excluded, const Callback& callback)
    {
        auto* list = weakList.get();
        if (list == nullptr)
        {
            QXVLogger::writeToLogStatic (deletedListMessage, QXVLogLevel::ERROR_LEVEL);
            return;
        }

        // Walk a snapshot front to back, calling only listeners that are still in the live list, and
        // stop as soon as a listener's call has destroyed the list's owner.
        const auto snapshot = list->mListeners;
        for (auto* listener : snapshot)
        {
            if (listener == excluded || ! list->mListeners.contains (listener))
                continue;

            callback (*listener);

            if (weakList.get() == nullptr)
                return;
        }
    }

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVSafeListenerList)
    JUCE_DECLARE_NON_COPYABLE (QXVSafeListenerList)
};
