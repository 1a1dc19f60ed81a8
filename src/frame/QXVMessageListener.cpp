#include "QXVMessageListener.h"
#include "QXVMessageManagerInterface.h"
#include "QXVProcessorInterface.h"

QXVMessageListener::QXVMessageListener (QXVProcessorInterface* processorInterface)
    : mListenerProcessorInterface (processorInterface)
{
    // Create the shared weak-reference part now, on the constructing thread. Made lazily it would
    // be created by whichever thread first subscribes, racing any other thread doing the same.
    juce::WeakReference<QXVMessageListener> createSharedPart (this);
}

QXVMessageListener::~QXVMessageListener()
{
    // At shutdown the bus may already be gone; then there is nothing to unsubscribe from.
    auto* bus = mListenerProcessorInterface != nullptr ? mListenerProcessorInterface->getMessageManagerInterface() : nullptr;
    if (bus != nullptr)
        for (const auto& identifier : mSubscriptions)
            bus->removeMessageListener (identifier, this);

    masterReference.clear();
}

void QXVMessageListener::messageReceived (const QXVMessage* message)
{
    if (onMessage)
        onMessage (message);
}

void QXVMessageListener::listenToMessage (const juce::String& identifier)
{
    auto* bus = mListenerProcessorInterface != nullptr ? mListenerProcessorInterface->getMessageManagerInterface() : nullptr;
    jassert (bus != nullptr); // subscribe only while the processor and its bus live
    if (bus == nullptr)
        return;

    bus->addMessageListener (identifier, this);
    mSubscriptions.addIfNotAlreadyThere (identifier);
}
