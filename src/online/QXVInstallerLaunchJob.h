#pragma once

#include "QXVIssueBase.h"
#include "frame/QXVProcessorAccess.h"
#include "frame/QXVThreadPoolJobBase.h"

#include <memory>

// What "Continue" on the install confirmation does after its click, away from the message thread:
// reads the installer (up to 512 MiB) against the hash its service named, then opens it. A package
// that changed is removed, and one that changed or that the desktop does not open takes the
// update-in-progress card away and brings the download card back, saying what went wrong. The
// close of the instance asks the job to exit, which ends the reading at its next chunk: nothing is
// opened or removed then.
class QXVInstallerLaunchJob : public QXVThreadPoolJobBase,
                              public QXVProcessorAccess
{
public:
    // progressCard: the update-in-progress card the click queued, taken away again on failure.
    QXVInstallerLaunchJob (QXVProcessorInterface* processorInterface, juce::File installer, juce::String version, bool forced,
                           juce::String expectedSha256, std::shared_ptr<const QXVIssues::IssueBase> progressCard);
    ~QXVInstallerLaunchJob() override = default;

    JobStatus runJob() override;

private:
    void _fail (const juce::String& problem);

    const juce::File mInstaller;
    const juce::String mVersion;
    const bool mForced;
    const juce::String mExpectedSha256;
    const std::shared_ptr<const QXVIssues::IssueBase> mProgressCard;
};
