/*
 * Remembers each identifier the listener subscribed to on the processor's bus, so the destructor
 * can unsubscribe from each one, and forwards delivered messages to onMessage when it is set.
 */
#include "QXVMessageListener.h"
#include "QXVMessageManagerInterface.h"
#include "QXVProcessorInterface.h"

QXVMessageListener::QXVMessageListener (QXVProcessorInterface* processorInterface)
    : mListenerProcessorInterface (processorInterface)
{
}

QXVMessageListener::~QXVMessageListener()
{
    // Without a processor or a bus there is nothing to unsubscribe from.
    if (auto* bus = mListenerProcessorInterface != nullptr ? mListenerProcessorInterface->getMessageManagerInterface() : nullptr)
        for (const auto& identifier : mSubscriptions)
            bus->removeMessageListener (identifier, this);
}

void QXVMessageListener::messageReceived (const QXVMessage* message)
{
    if (onMessage)
        onMessage (message);
}

void QXVMessageListener::listenToMessage (const juce::String& identifier)
{
    if (auto* bus = mListenerProcessorInterface != nullptr ? mListenerProcessorInterface->getMessageManagerInterface() : nullptr)
    {
        bus->addMessageListener (identifier, this);
        // Recorded only after a bus took the subscription; a repeated identifier is stored once.
        mSubscriptions.addIfNotAlreadyThere (identifier);
    }
}
