/*
 * Implements the bus interface with empty bodies that keep no state, so QXVMessageListener's
 * subscribe and unsubscribe calls have no effect; the constructor only passes the processor
 * interface to QXVProcessorAccess.
 */
#pragma once

#include "QXVMessageManagerInterface.h"
#include "QXVProcessorAccess.h"

// Stand-in: accepts subscriptions and posts, delivers nothing.
class QXVMessageManager : public QXVMessageManagerInterface,
                          public QXVProcessorAccess
{
public:
    explicit QXVMessageManager (QXVProcessorInterface* processorInterface);

    void postMessage (juce::String, juce::var, juce::var, juce::var, juce::var) override {}
    void postMessageIgnoringListener (QXVMessageListener*, juce::String, juce::var, juce::var, juce::var, juce::var) override {}
    void addMessageListener (juce::String, QXVMessageListener*) override {}
    void removeMessageListener (juce::String, QXVMessageListener*) override {}
};
