#pragma once

#include "QXVIssueBase.h"

namespace QXVIssues
{
// The product's support folder is missing or unusable. It cannot be skipped and no button removes
// it: only a re-installation helps, so its button opens the account page with the downloads.
class NoDiskAccess : public IssueBase
{
public:
    explicit NoDiskAccess (QXVProcessorInterface* processorInterface);

    std::vector<ButtonDescription> getButtonDescriptions() const override;
    juce::String getMessageToUser() const override;
    juce::String getSubMessageToUser() const override;
    juce::String getPromptToUser() const override;
    // One constant: every such issue is a twin of every other.
    std::string getUniqueHashableString() const override;
    bool isUnskippable() const override;
};
} // namespace QXVIssues
