#pragma once

#include "QXVMessage.h"
#include <functional>

class QXVProcessorInterface;

// Base of every bus receiver. Subscribes per identifier and unsubscribes all of them when destroyed;
// the bus holds weak references to it, so a message still queued for a dead listener is dropped.
class QXVMessageListener
{
public:
    explicit QXVMessageListener (QXVProcessorInterface* processorInterface);
    virtual ~QXVMessageListener();

    // Called on the message thread only. The base calls onMessage when it is set.
    virtual void messageReceived (const QXVMessage* message);

    void listenToMessage (const juce::String& identifier);

    std::function<void (const QXVMessage*)> onMessage;

private:
    juce::Array<juce::String> mSubscriptions;
    QXVProcessorInterface* mListenerProcessorInterface = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QXVMessageListener)
    JUCE_DECLARE_NON_COPYABLE (QXVMessageListener)
};
