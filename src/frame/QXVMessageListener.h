/*
 * Declares the bus receiver base: subscriptions go through listenToMessage, and messageReceived,
 * which subclasses may override, calls onMessage by default.
 */
#pragma once

#include "QXVMessage.h"
#include <functional>

class QXVProcessorInterface;

// Stand-in: base of every bus receiver.
class QXVMessageListener
{
public:
    explicit QXVMessageListener (QXVProcessorInterface* processorInterface);
    virtual ~QXVMessageListener();

    virtual void messageReceived (const QXVMessage* message);
    void listenToMessage (const juce::String& identifier);

    std::function<void (const QXVMessage*)> onMessage;

private:
    juce::Array<juce::String> mSubscriptions;
    QXVProcessorInterface* mListenerProcessorInterface = nullptr;
};
