#pragma once

#include "QXVMessage.h"
#include "QXVMessageListener.h"
#include "QXVMessageManagerInterface.h"
#include "QXVProcessorAccess.h"

// The message bus. Listeners are held by weak reference per identifier, in subscription order;
// dead references are skipped at delivery. The map only grows: an identifier once seen keeps its
// entry until the bus is destroyed.
class QXVMessageManager : public QXVMessageManagerInterface,
                          public QXVProcessorAccess
{
public:
    explicit QXVMessageManager (QXVProcessorInterface* processorInterface);
    ~QXVMessageManager() override;

    void postMessage (juce::String identifier, juce::var p1 = {}, juce::var p2 = {}, juce::var p3 = {}, juce::var p4 = {}) override;
    void postMessageIgnoringListener (QXVMessageListener* excluded, juce::String identifier, juce::var p1 = {},
                                      juce::var p2 = {}, juce::var p3 = {}, juce::var p4 = {}) override;
    void addMessageListener (juce::String identifier, QXVMessageListener* listener) override;
    void removeMessageListener (juce::String identifier, QXVMessageListener* listener) override;

    // For tests: whether the identifier has an entry, and how many live or dead references it holds.
    bool hasEntryFor (const juce::String& identifier) const;
    int getNumEntriesFor (const juce::String& identifier) const;

private:
    using ListenerArray = juce::Array<juce::WeakReference<QXVMessageListener>>;

    juce::CriticalSection mLock;
    juce::HashMap<juce::String, ListenerArray> mListeners { 101 };

    void _deliver (const QXVMessage& message, const QXVMessageListener* excluded);

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVMessageManager)
    JUCE_DECLARE_NON_COPYABLE (QXVMessageManager)
};
