#pragma once

#include "frame/QXVProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QXVIssues
{
// SVG text that lives as long as the program, and its length in bytes.
using IconData = std::pair<const char*, std::uint64_t>;

// One card of the notification popup: title, body, prompt, icon and buttons. Created as a shared
// object and handed to the notification queue, which stores its identity hash when it queues it.
// Apart from that hash nothing changes after construction, so any thread may read an issue.
class IssueBase : public QXVProcessorAccess
{
public:
    struct ButtonDescription
    {
        juce::String text;
        // Runs on the message thread when the button is clicked; true removes the issue from the
        // queue, false keeps it. An empty action does nothing and keeps the issue.
        std::function<bool()> action;

        bool run() const { return action ? action() : false; }
    };

    explicit IssueBase (QXVProcessorInterface* processorInterface);
    virtual ~IssueBase() = default;

    virtual std::vector<ButtonDescription> getButtonDescriptions() const = 0;
    virtual juce::String getMessageToUser() const = 0;
    virtual juce::String getSubMessageToUser() const;
    virtual juce::String getPromptToUser() const;
    // Title and body, back to back: issues with equal identity texts are twins.
    virtual std::string getUniqueHashableString() const;
    virtual IconData getPanelIconData() const;
    virtual bool isUnskippable() const;
    virtual bool shouldShowOnEditorConstruction() const;
    virtual bool hasChangelog() const;

    // 0 until the queue takes the issue; written only by the queue, under its lock.
    std::uint64_t getIdentityHash() const noexcept { return mIdentityHash.load (std::memory_order_relaxed); }
    void setIdentityHash (std::uint64_t hash) noexcept { mIdentityHash.store (hash, std::memory_order_relaxed); }

protected:
    // "Dismiss": closes the card.
    static ButtonDescription dismissButton();

private:
    std::atomic<std::uint64_t> mIdentityHash { 0 };
};
} // namespace QXVIssues
