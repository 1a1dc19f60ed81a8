/*
 * Gives the queue tests a processor that owns a real actionable-issue queue and hands it out
 * through the usual accessor. It also gives a listener that turns the queue's two bus messages
 * into a list of short names and counts any payloads, and a minimal issue whose text, skippability
 * and editor-construction answer are fixed at construction. A harness builds the processor first,
 * then the recorder on it, so every message delivered after that is captured in order.
 */
#pragma once

#include "frame/MessageTestProcessor.h"
#include "frame/QXVMessageListener.h"
#include "online/QXVActionableIssueManager.h"
#include "online/QXVIssueBase.h"

#include <mutex>
#include <string>
#include <vector>

namespace orbitone::test
{
// A processor interface with a message bus and a notification queue.
class IssueTestProcessor : public MessageTestProcessor
{
public:
    // Constructed with a pointer to this processor; the recorder listens on the same processor.
    QXVActionableIssueManager queue { this };

    QXVActionableIssueManagerInterface* getActionableIssueManager() override { return &queue; }
};

// Records the queue's bus messages, in order of delivery, as "changed" and "show".
class IssueMessageRecorder : public QXVMessageListener
{
public:
    explicit IssueMessageRecorder (QXVProcessorInterface* processor) : QXVMessageListener (processor)
    {
        listenToMessage ("ACTIONABLE_ISSUE_QUEUE_CHANGED");
        listenToMessage ("SHOW_ACTIONABLE_ISSUE_POPUP");
    }

    void messageReceived (const QXVMessage* message) override
    {
        // Counts payloads that carry a value; the queue tests expect this to stay 0.
        for (const auto* payload : { &message->payload1, &message->payload2, &message->payload3, &message->payload4 })
            if (! payload->isVoid())
                ++nonVoidPayloads;
        received.push_back (message->identifier == "SHOW_ACTIONABLE_ISSUE_POPUP" ? "show" : "changed");
        if (onMessage)
            onMessage (message);
    }

    std::vector<std::string> received;
    int nonVoidPayloads = 0;
};

// A plain issue whose title is its name, skippable or not.
class NamedIssue : public QXVIssues::IssueBase
{
public:
    // The base receives no processor; the editor-construction answer defaults to true.
    NamedIssue (juce::String name, bool unskippable, bool showOnEditorConstruction = true)
        : IssueBase (nullptr), mName (std::move (name)), mUnskippable (unskippable), mShowOnEditorConstruction (showOnEditorConstruction)
    {
    }

    std::vector<ButtonDescription> getButtonDescriptions() const override { return {}; }
    juce::String getMessageToUser() const override { return mName; }
    bool isUnskippable() const override { return mUnskippable; }
    bool shouldShowOnEditorConstruction() const override { return mShowOnEditorConstruction; }

private:
    juce::String mName;
    bool mUnskippable, mShowOnEditorConstruction;
};
} // namespace orbitone::test
