#pragma once

#include <juce_core/juce_core.h>

class QXVMessageListener;

// The per-instance message bus. Posting works from any thread; delivery always happens on the
// message thread, inside the call when posted there, otherwise through one asynchronous call.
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
