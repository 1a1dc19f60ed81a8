#include "QXVMessageManager.h"

#include <juce_events/juce_events.h>

QXVMessageManager::QXVMessageManager (QXVProcessorInterface* processorInterface) : QXVProcessorAccess (processorInterface)
{
    // Worker threads make weak references to the bus when they post. Creating the shared part here
    // means those threads only ever copy it, never race to create it.
    juce::WeakReference<QXVMessageManager> createSharedPart (this);
}

QXVMessageManager::~QXVMessageManager()
{
    // Deliveries still queued now find the bus gone and do nothing.
    masterReference.clear();
}

void QXVMessageManager::postMessage (juce::String identifier, juce::var p1, juce::var p2, juce::var p3, juce::var p4)
{
    postMessageIgnoringListener (nullptr, std::move (identifier), std::move (p1), std::move (p2), std::move (p3), std::move (p4));
}

void QXVMessageManager::postMessageIgnoringListener (QXVMessageListener* excluded, juce::String identifier, juce::var p1,
                                                     juce::var p2, juce::var p3, juce::var p4)
{
    QXVMessage message { std::move (identifier), std::move (p1), std::move (p2), std::move (p3), std::move (p4) };

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        _deliver (message, excluded);
        return;
    }

    // The excluded listener is only compared, never called, so a plain pointer is enough.
    juce::WeakReference<QXVMessageManager> weakBus (this);
    juce::MessageManager::callAsync ([weakBus, message = std::move (message), excluded] {
        if (auto* bus = weakBus.get())
            bus->_deliver (message, excluded);
    });
}

void QXVMessageManager::_deliver (const QXVMessage& message, const QXVMessageListener* excluded)
{
    const juce::ScopedLock lock (mLock);

    // Walk a copy: handlers may subscribe or unsubscribe, which applies from the next message on.
    const auto listeners = mListeners.contains (message.identifier) ? mListeners[message.identifier] : ListenerArray();

    for (const auto& reference : listeners)
    {
        // Checked just before each call: an earlier handler may have destroyed a later listener.
        auto* listener = reference.get();
        if (listener == nullptr || listener == excluded)
            continue;

        listener->messageReceived (&message);
    }
}

void QXVMessageManager::addMessageListener (juce::String identifier, QXVMessageListener* listener)
{
    const juce::ScopedLock lock (mLock);

    auto& listeners = mListeners.getReference (identifier);
    const juce::WeakReference<QXVMessageListener> reference (listener);

    for (const auto& existing : listeners)
        if (existing.get() == reference.get())
            return;

    listeners.add (reference);
}

void QXVMessageManager::removeMessageListener (juce::String identifier, QXVMessageListener* listener)
{
    const juce::ScopedLock lock (mLock);

    auto& listeners = mListeners.getReference (identifier);
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

bool QXVMessageManager::hasEntryFor (const juce::String& identifier) const
{
    const juce::ScopedLock lock (mLock);
    return mListeners.contains (identifier);
}

int QXVMessageManager::getNumEntriesFor (const juce::String& identifier) const
{
    const juce::ScopedLock lock (mLock);
    return mListeners.contains (identifier) ? mListeners[identifier].size() : 0;
}
