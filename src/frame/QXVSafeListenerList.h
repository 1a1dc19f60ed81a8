/*
 * Wraps a juce::ListenerList so that notifications reach listeners on the message thread. A call
 * made on that thread runs at once unless alwaysAsync is set. Any other call, or any call made
 * while no MessageManager exists, is queued with callAsync.
 */
#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Stand-in: calls listeners on the message thread (now when already there, else asynchronously).
template <typename Listener>
class QXVSafeListenerList
{
public:
    // Clearing the master reference makes every weak reference to this list return null, so a
    // queued notification that runs after destruction notifies no one.
    ~QXVSafeListenerList() { masterReference.clear(); }

    void add (Listener* listener) { mListeners.add (listener); }
    void remove (Listener* listener) { mListeners.remove (listener); }
    int size() const { return mListeners.size(); }

    void callExcludingOnMessageThread (Listener* excluded, std::function<void (Listener&)> callback, bool alwaysAsync)
    {
        juce::WeakReference<QXVSafeListenerList> weakThis (this);
        // The lambda holds only a weak reference, so a notification that runs after the list is
        // gone finds null and does nothing.
        auto notify = [weakThis, excluded, callback = std::move (callback)] {
            if (auto* list = weakThis.get())
                list->mListeners.callExcluding (excluded, callback);
        };

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (! alwaysAsync && messageManager != nullptr && messageManager->isThisTheMessageThread())
            notify();
        else
            juce::MessageManager::callAsync (std::move (notify));
    }

private:
    juce::ListenerList<Listener> mListeners;
    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVSafeListenerList)
};
