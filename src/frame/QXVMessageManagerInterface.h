/*
 * Abstract message bus: listeners subscribe and unsubscribe per identifier, and a post carries an
 * identifier plus up to four var payloads that default to empty; postMessageIgnoringListener also
 * names one listener to leave out.
 */
#pragma once

#include <juce_core/juce_core.h>

class QXVMessageListener;

class QXVMessageManagerInterface
{
public:
    virtual ~QXVMessageManagerInterface() = default;

    virtual void postMessage (juce::String identifier, juce::var p1 = {}, juce::var p2 = {}, juce::var p3 = {}, juce::var p4 = {}) = 0;
    virtual void postMessageIgnoringListener (QXVMessageListener* excluded, juce::String identifier, juce::var p1 = {},
                                              juce::var p2 = {}, juce::var p3 = {}, juce::var p4 = {}) = 0;
    virtual void addMessageListener (juce::String identifier, QXVMessageListener* listener) = 0;
    virtual void removeMessageListener (juce::String identifier, QXVMessageListener* listener) = 0;
};
