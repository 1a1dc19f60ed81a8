#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// A folder or file the product must write cannot be written. Names the nearest existing place
// and offers to show it, so the user can fix its permissions.
class DiskPermissionsFailed : public IssueBase
{
public:
    DiskPermissionsFailed (QXVProcessorInterface* processorInterface, juce::File file);

    // True when the file may be written; otherwise queues this issue for it and returns false.
    // Without a processor there is nowhere to tell the user: false, and nothing is queued.
    static bool checkAccess (QXVProcessorInterface* processor, juce::File file);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;

    const juce::File& getFile() const noexcept { return mFile; }
    const juce::String& getKindWord() const noexcept { return mKindWord; }

    // The path before its last "/" ("/" when that is the first character); unchanged without one.
    static juce::String getParentPath (const juce::String& path);

private:
    static bool _exists (const juce::String& path);

    juce::File mFile;
    juce::String mKindWord;
};
} // namespace QXVIssues
